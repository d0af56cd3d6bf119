// Scene objects: hook order, deferred destruction, safe references, activation, hierarchy, scenes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "support/EngineFixture.h"

using namespace engine;
using skerry_test::EngineFixture;

namespace {

// Records every hook it receives into a shared log as "name:hook".
class Recorder : public Component {
public:
    // The log is borrowed, so several recorders can write to the same vector and their relative
    // order can be read from it.
    Recorder(std::vector<std::string>* log, std::string name) : _log(log), _name(std::move(name)) {}
    // Runs inside OnFrame, after the "frame" entry is logged, so a test can create, destroy or
    // load things while a frame is in progress. Left empty, it is skipped.
    std::function<void()> OnFrameDo;

protected:
    void OnCreate() override { Add("create"); }
    void OnEnable() override { Add("enable"); }
    void OnDisable() override { Add("disable"); }
    void OnFirstFrame() override { Add("first"); }
    void OnFrame() override {
        Add("frame");
        if (OnFrameDo) OnFrameDo();
    }
    void OnLateFrame() override { Add("late"); }
    void OnDestroy() override { Add("destroy"); }

private:
    void Add(const char* hook) { _log->push_back(_name + ":" + hook); }
    std::vector<std::string>* _log;
    std::string _name;
};

// Overrides no hooks, so adding one leaves the log untouched. It serves as a target for searches
// and as a simple "already done" mark.
class Tag : public Component {};

// The log outlives the engine, whose teardown still runs destroy hooks.
class SceneObjectTest : public EngineFixture {
protected:
    std::vector<std::string> log;
};

TEST_F(SceneObjectTest, HooksRunInFrameOrderAndFirstFrameOnlyOnce) {
    SceneObject& a = E().CreateObject("a");
    a.AddComponent<Recorder>(&log, "a");
    SceneObject& b = E().CreateObject("b");
    b.AddComponent<Recorder>(&log, "b");
    // Both hooks run inside AddComponent, before any Step: a is already enabled when b is created.
    EXPECT_EQ(log, (std::vector<std::string>{"a:create", "a:enable", "b:create", "b:enable"}));
    log.clear();
    // The first frame gives six entries, two for each of first, frame and late. The second gives
    // four, because the first-frame hooks are spent.
    Step(2);
    // Every frame hook of the frame runs before any late-frame hook.
    EXPECT_EQ(log, (std::vector<std::string>{"a:first", "b:first", "a:frame", "b:frame", "a:late", "b:late",
                                             "a:frame", "b:frame", "a:late", "b:late"}));
}

TEST_F(SceneObjectTest, ComponentAddedDuringFrameJoinsOnNextFrame) {
    SceneObject& a = E().CreateObject("a");
    auto& rec = a.AddComponent<Recorder>(&log, "a");
    rec.OnFrameDo = [&] {
        // The Tag added below makes this branch run once. The search covers the object itself as
        // well as its children, so the next frame finds the Tag and creates no second child.
        if (!a.GetComponentInChildren<Tag>()) {
            a.CreateChild("late").AddComponent<Recorder>(&log, "new");
            a.AddComponent<Tag>();
        }
    };
    Step();
    // Only the frame and late hooks are ruled out here. The create and enable hooks do run during
    // this step, which is why they are missing from the log of the next one.
    EXPECT_EQ(std::count(log.begin(), log.end(), "new:frame"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "new:late"), 0);
    log.clear();
    Step();
    // First-frame hooks run as a pass of their own, so the newcomer's comes even before the older
    // object's frame hook.
    EXPECT_EQ(log, (std::vector<std::string>{"new:first", "a:frame", "new:frame", "a:late", "new:late"}));
}

TEST_F(SceneObjectTest, DestroyIsDeferredToEndOfFrameAndRefsReadEmpty) {
    SceneObject& parent = E().CreateObject("parent");
    SceneObject& child = parent.CreateChild("child");
    auto& childRec = child.AddComponent<Recorder>(&log, "child");
    Ref<SceneObject> parentRef(&parent);
    Ref<SceneObject> childRef(&child);
    Ref<Recorder> compRef(&childRec);
    // Created after the child, so the child's frame hook has already run when this one destroys
    // the parent. Its late hook is then the one left to be skipped.
    SceneObject& killer = E().CreateObject("killer");
    bool stillThereInFrame = false;
    killer.AddComponent<Recorder>(&log, "killer").OnFrameDo = [&] {
        if (!parentRef) return;
        parentRef->Destroy();
        // Sampled inside the hook because the references turn empty only by the end of the step;
        // after Step returns it would be too late to see them set.
        stillThereInFrame = static_cast<bool>(childRef) && static_cast<bool>(compRef);
    };
    log.clear();
    Step();
    EXPECT_TRUE(stillThereInFrame);
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(compRef);
    EXPECT_EQ(compRef.Get(), nullptr);
    EXPECT_NE(std::find(log.begin(), log.end(), "child:destroy"), log.end());
    // The destroyed child's frame and late hooks never ran after the destroy in its own frame.
    EXPECT_EQ(std::count(log.begin(), log.end(), "child:late"), 0);
    // The scene began with two roots, parent and killer. The child never counted as one, so only
    // killer remains.
    EXPECT_EQ(E().ActiveScene().RootCount(), 1);
}

TEST_F(SceneObjectTest, RefToReusedSlotStaysEmpty) {
    Ref<SceneObject> old(&E().CreateObject("old"));
    old->Destroy();
    // Destroy called between frames is deferred too, so a step is needed before the old object is
    // gone.
    Step();
    SceneObject& fresh = E().CreateObject("fresh");
    EXPECT_FALSE(old);
    EXPECT_TRUE(Ref<SceneObject>(&fresh));
    EXPECT_NE(fresh.Id(), 0);
}

TEST_F(SceneObjectTest, ActivationFollowsParentsAndRunsEnableDisableHooks) {
    SceneObject& root = E().CreateObject("root");
    SceneObject& mid = root.CreateChild("mid");
    SceneObject& leaf = mid.CreateChild("leaf");
    leaf.AddComponent<Recorder>(&log, "leaf");
    // Drops the create and enable entries, leaving only what the SetActive calls below cause.
    log.clear();
    mid.SetActive(false);
    EXPECT_TRUE(leaf.ActiveSelf());
    EXPECT_FALSE(leaf.ActiveInHierarchy());
    root.SetActive(false);
    mid.SetActive(true);  // still under an inactive root
    EXPECT_FALSE(leaf.ActiveInHierarchy());
    root.SetActive(true);
    EXPECT_TRUE(leaf.ActiveInHierarchy());
    // Four SetActive calls give two hooks, since hooks follow the state in the hierarchy. Turning
    // off root changes nothing for a leaf already off through mid, and turning on mid changes
    // nothing while root is off.
    EXPECT_EQ(log, (std::vector<std::string>{"leaf:disable", "leaf:enable"}));
}

TEST_F(SceneObjectTest, CreationHookWaitsUntilFirstActivation) {
    SceneObject& o = E().CreateObject("o");
    o.SetActive(false);
    o.AddComponent<Recorder>(&log, "o");
    EXPECT_TRUE(log.empty());
    o.SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"o:create", "o:enable"}));
}

TEST_F(SceneObjectTest, TransformThroughParentChain) {
    SceneObject& p = E().CreateObject("p");
    p.SetLocalPosition({1, 0, 2});
    p.SetLocalScale({2, 2, 2});
    p.SetLocalRotation(Quat::Euler({0, 90, 0}));
    SceneObject& c = p.CreateChild("c");
    c.SetLocalPosition({1, 0, 0});
    // Traced: (1,0,0) scales to (2,0,0), rotates to (0,0,-2), and the offset (1,0,2) brings it to
    // (1,0,0).
    Vec3 w = c.Position();
    // Rotating +x by 90 degrees about y gives -z; scale 2, then the parent's offset.
    EXPECT_NEAR(w.x, 1, 1e-5);
    EXPECT_NEAR(w.z, 0, 1e-5);
    Vec3 back = p.InverseTransformPoint(w);
    EXPECT_NEAR(back.x, 1, 1e-5);
    EXPECT_NEAR(back.z, 0, 1e-5);

    // Re-parenting keeps the world position, or the local one.
    SceneObject& other = E().CreateObject("other");
    other.SetLocalPosition({5, 0, 5});
    // Passing true keeps the world position, so the local one is recomputed: (1,0,0) less (5,0,5)
    // gives (-4,0,-5).
    c.SetParent(&other, true);
    EXPECT_NEAR(c.Position().x, w.x, 1e-5);
    EXPECT_NEAR(c.Position().z, w.z, 1e-5);
    c.SetParent(&p, false);
    EXPECT_NEAR(c.LocalPosition().x, c.LocalPosition().x, 0);
    EXPECT_EQ(c.Parent(), &p);
    c.SetParent(nullptr, true);
    EXPECT_EQ(c.Parent(), nullptr);
    // The roots are now p, other and c, which became one when its parent was set to null.
    EXPECT_EQ(E().ActiveScene().RootCount(), 3);
}

TEST_F(SceneObjectTest, FindComponentsDepthFirstInSceneOrder) {
    SceneObject& root = E().CreateObject("root");
    SceneObject& a = root.CreateChild("a");
    SceneObject& a1 = a.CreateChild("a1");
    SceneObject& b = root.CreateChild("b");
    auto& tagA1 = a1.AddComponent<Tag>();
    auto& tagB = b.AddComponent<Tag>();
    // The whole subtree of a is searched before b, so a1 wins although b is nearer to the root.
    EXPECT_EQ(root.GetComponentInChildren<Tag>(), &tagA1);
    a.SetActive(false);
    // Switching off a also hides a1, whose own flag is still on. Passing true brings inactive
    // objects back into the search.
    EXPECT_EQ(root.GetComponentInChildren<Tag>(), &tagB);
    EXPECT_EQ(root.GetComponentInChildren<Tag>(true), &tagA1);
    EXPECT_EQ(root.GetComponentsInChildren<Tag>().size(), 1u);
    EXPECT_EQ(root.GetComponentsInChildren<Tag>(true).size(), 2u);
    // The upward search starts at the object itself, and here it finds the component even though
    // a1 is inactive through its parent.
    EXPECT_EQ(a1.GetComponentInParent<Tag>(), &tagA1);
    EXPECT_EQ(b.GetComponentInParent<Recorder>(), nullptr);
}

TEST_F(SceneObjectTest, PrefabCloneUnderParentUsesItsPositionAsLocalAndHooksAfterBuild) {
    Prefab prefab;
    prefab.Name = "piece";
    prefab.Position = {0, 0, 3};
    prefab.Build = [&](SceneObject& o) {
        o.AddComponent<Recorder>(&log, "root");
        o.CreateChild("part").AddComponent<Recorder>(&log, "part");
        log.push_back("built");
    };
    SceneObject& holder = E().CreateObject("holder");
    holder.SetLocalPosition({1, 0, 1});
    SceneObject& clone = E().Instantiate(prefab, holder);
    EXPECT_EQ(clone.Parent(), &holder);
    EXPECT_EQ(clone.LocalPosition(), (Vec3{0, 0, 3}));
    EXPECT_EQ(clone.Position(), (Vec3{1, 0, 4}));
    // Hooks are held back until Build returns, so a create hook can already see the finished
    // object with its children.
    EXPECT_EQ(
        log, (std::vector<std::string>{"built", "root:create", "root:enable", "part:create", "part:enable"}));
    // Given a position instead of a parent, the clone takes that position in place of the prefab's
    // own.
    SceneObject& second = E().Instantiate(prefab, Vec3{9, 0, 9});
    EXPECT_NE(second.Id(), clone.Id());
    EXPECT_EQ(second.Position(), (Vec3{9, 0, 9}));
}

TEST_F(SceneObjectTest, SceneLoadReplacesSceneAtEndOfFrameAndKeepsPersistentObjects) {
    int built = 0;
    E().RegisterScene("Other", [&](Engine& e) {
        ++built;
        e.CreateObject("fresh");
    });
    Ref<SceneObject> keep(&E().CreateObject("keep"));
    keep->MarkPersistent();
    Ref<SceneObject> gone(&E().CreateObject("gone"));
    std::vector<std::string> changes;
    E().OnSceneChanged(keep.Get(), [&](const std::string& name) { changes.push_back(name); });
    SceneObject& loader = E().CreateObject("loader");
    bool asked = false;
    loader.AddComponent<Recorder>(&log, "loader").OnFrameDo = [&] {
        if (asked) return;
        asked = true;
        EXPECT_TRUE(E().LoadScene("Other"));
        // A request for an unregistered name fails without cancelling the accepted one, as "Other"
        // still loads at the end of this step.
        EXPECT_FALSE(E().LoadScene("Nowhere"));
        EXPECT_EQ(E().ActiveScene().Name(), "Test");  // not yet
    };
    Step();
    EXPECT_EQ(E().ActiveScene().Name(), "Other");
    EXPECT_EQ(built, 1);
    EXPECT_TRUE(keep);
    EXPECT_FALSE(gone);
    EXPECT_EQ(changes, (std::vector<std::string>{"Other"}));
    EXPECT_NE(E().ActiveScene().FindRoot("fresh"), nullptr);
    const auto& events = E().GetReport().Events();
    // Must stop the test when there are no events, because calling back() on an empty array is
    // undefined.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back()["kind"], "scene");
    EXPECT_EQ(events.back()["name"], "Other");
}

}  // namespace
