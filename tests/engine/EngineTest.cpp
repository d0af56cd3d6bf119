// The engine's frame: what runs before what, from the input phase to the deferred scene load.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/SphereCollider.h"
#include "support/EngineFixture.h"

using namespace engine;
using skerry_test::EngineFixture;

namespace {

using Log = std::vector<std::string>;

// Logs its hooks; on its first frame hook it destroys `Victim` and asks for the next scene, both of
// which the engine must hold back to the end of the frame.
class Observer : public Component {
public:
    Observer(Log* log, Engine* engine) : _log(log), _engine(engine) {}
    Ref<SceneObject> Victim;

protected:
    void OnFirstFrame() override { _log->push_back("first-frame"); }
    void OnFrame() override {
        _log->push_back("frame");
        if (SceneObject* v = Victim.Get()) v->Destroy();
        _engine->LoadScene("Next");
    }
    void OnLateFrame() override { _log->push_back("late-frame"); }
    void OnOverlapEnter(SphereCollider&) override { _log->push_back("overlap"); }

private:
    Log* _log;
    Engine* _engine;
};

class Victim : public Component {
public:
    explicit Victim(Log* log) : _log(log) {}

protected:
    void OnDestroy() override { _log->push_back("destroy"); }

private:
    Log* _log;
};

// Components with only some of the hooks, each logging the hook it has under its own name.
class FirstOnly : public Component {
public:
    explicit FirstOnly(Log* log) : _log(log) {}

protected:
    void OnFirstFrame() override { _log->push_back("first:first-frame"); }

private:
    Log* _log;
};

class FrameOnly : public Component {
public:
    explicit FrameOnly(Log* log) : _log(log) {}

protected:
    void OnFrame() override { _log->push_back("frame:frame"); }

private:
    Log* _log;
};

class LateOnly : public Component {
public:
    explicit LateOnly(Log* log) : _log(log) {}

protected:
    void OnLateFrame() override { _log->push_back("late:late-frame"); }

private:
    Log* _log;
};

Task LogEachFrame(Log* log, int frames) {
    for (int i = 0; i < frames; ++i) {
        co_await NextFrame{};
        log->push_back("task");
    }
}

class EngineTest : public EngineFixture {
protected:
    Log log;
};

// Each phase sees the results of the ones before it: pointer events before any behaviour, hooks before
// the navigation step, asset loads before the tasks that wait for them, tweens after every state change
// of the frame, late hooks after tweens, overlaps on final positions, drawing last, and destruction and
// a new scene only once the frame is over.
TEST_F(EngineTest, OneFrameRunsItsPhasesInOrder) {
    E().RegisterScene("Next", [this](Engine&) { log.push_back("scene-build"); });
    E().AddSystem(FramePhase::Draw, nullptr, [this] { log.push_back("draw"); });
    E().AddSystem(FramePhase::Physics, nullptr, [this] { log.push_back("physics-systems"); });
    E().AddSystem(FramePhase::AfterFrameHooks, nullptr, [this] { log.push_back("after-frame-hooks"); });
    E().AddSystem(FramePhase::Input, nullptr, [this] { log.push_back("input"); });

    SceneObject& watcher = E().CreateObject("watcher");
    auto& zone = watcher.AddComponent<SphereCollider>();
    zone.IsTrigger = true;
    auto& observer = watcher.AddComponent<Observer>(&log, &E());
    E().CreateObject("visitor").AddComponent<SphereCollider>();  // in the zone from the start
    SceneObject& victim = E().CreateObject("victim");
    victim.AddComponent<Victim>(&log);
    observer.Victim = &victim;

    E().Tasks().Start(nullptr, LogEachFrame(&log, 1));
    E().Delay(nullptr, 0.0f, [this] { log.push_back("delayed-call"); });
    E().Tweens().Curve(
        nullptr, {}, [this](float) { log.push_back("tween"); }, 10.0f);
    ASSERT_TRUE(log.empty());

    Step();
    EXPECT_EQ(log, (Log{"input", "first-frame", "frame", "after-frame-hooks", "task", "delayed-call", "tween",
                        "late-frame", "overlap", "physics-systems", "draw", "destroy", "scene-build"}));
    EXPECT_EQ(E().ActiveScene().Name(), "Next");
}

// A component's own hooks run every frame whatever hooks it lacks, before and after a switch off and on;
// a component added later still gets its first frame.
TEST_F(EngineTest, EachHookRunsForTheComponentsThatHaveIt) {
    SceneObject& object = E().CreateObject("parts");
    object.AddComponent<FirstOnly>(&log);
    object.AddComponent<FrameOnly>(&log);
    auto& late = object.AddComponent<LateOnly>(&log);
    const Log frame{"first:first-frame", "frame:frame", "late:late-frame"};
    const Log later{"frame:frame", "late:late-frame"};
    Step();
    EXPECT_EQ(log, frame);
    for (int i = 0; i < 3; ++i) {
        log.clear();
        Step();
        EXPECT_EQ(log, later) << "frame " << i + 2;
    }
    late.SetEnabled(false);
    log.clear();
    Step();
    EXPECT_EQ(log, Log{"frame:frame"});
    late.SetEnabled(true);
    object.AddComponent<FirstOnly>(&log);
    log.clear();
    Step();
    EXPECT_EQ(log, (Log{"first:first-frame", "frame:frame", "late:late-frame"}));
    log.clear();
    Step();
    EXPECT_EQ(log, later);
}

// The frame's list of components is kept while nothing changes; every kind of change between frames, and
// the same change made by a hook during a frame, shows from the next frame on, and only then.
TEST_F(EngineTest, ChangesToTheSceneReachTheNextFrame) {
    using Edit = std::function<void(SceneObject & object, SceneObject & other)>;
    struct Change {
        const char* Name;
        Edit Make;
        Log After;              // what the frame after the change logs
        Edit Before = nullptr;  // the state the frames before it start from
    };
    const std::vector<Change> changes{
        {"nothing", [](SceneObject&, SceneObject&) {}, {"frame:frame"}},
        {"object switched off", [](SceneObject& o, SceneObject&) { o.SetActive(false); }, {}},
        {"component switched off",
         [](SceneObject& o, SceneObject&) { o.GetComponent<FrameOnly>()->SetEnabled(false); },
         {}},
        {"object destroyed", [](SceneObject& o, SceneObject&) { o.Destroy(); }, {}},
        {"moved under an inactive parent",
         [](SceneObject& o, SceneObject& other) { o.SetParent(&other); },
         {}},
        {"component added",
         [this](SceneObject& o, SceneObject&) { o.AddComponent<LateOnly>(&log); },
         {"frame:frame", "late:late-frame"}},
        {"child added",
         [this](SceneObject& o, SceneObject&) { o.CreateChild("child").AddComponent<FrameOnly>(&log); },
         {"frame:frame", "frame:frame"}},
        {"inactive parent switched on",
         [](SceneObject& o, SceneObject& other) {
             o.SetParent(&other);
             other.SetActive(true);
         },
         {"frame:frame"}},
        {"object switched back on",
         [](SceneObject& o, SceneObject&) { o.SetActive(true); },
         {"frame:frame"},
         [](SceneObject& o, SceneObject&) { o.SetActive(false); }},
        {"component switched back on",
         [](SceneObject& o, SceneObject&) { o.GetComponent<FrameOnly>()->SetEnabled(true); },
         {"frame:frame"},
         [](SceneObject& o, SceneObject&) { o.GetComponent<FrameOnly>()->SetEnabled(false); }},
    };
    for (bool duringFrame : {false, true}) {
        for (const Change& change : changes) {
            SCOPED_TRACE(testing::Message() << change.Name << (duringFrame ? ", during a frame" : ""));
            SceneObject& object = E().CreateObject("object");
            object.AddComponent<FrameOnly>(&log);
            SceneObject& other = E().CreateObject("other");
            other.SetActive(false);
            if (change.Before) change.Before(object, other);
            bool pending = false;
            if (duringFrame)
                E().AddSystem(FramePhase::AfterFrameHooks, &other, [&] {
                    if (pending) change.Make(object, other);
                    pending = false;
                });
            Step();
            Step();
            log.clear();
            if (duringFrame) {
                pending = true;
                Step();
                EXPECT_EQ(log, change.Before ? Log{} : Log{"frame:frame"})
                    << "the change reached the frame it was made in";
            } else {
                change.Make(object, other);
            }
            log.clear();
            Step();
            EXPECT_EQ(log, change.After);
            log.clear();
            Step();
            EXPECT_EQ(log, change.After);
            object.Destroy();
            other.Destroy();
            Step();
            log.clear();
        }
    }
}

// A system bound to an owner stops with it; one added by a system joins on the next frame.
TEST_F(EngineTest, SystemsFollowTheirOwnersAndJoinOnTheNextFrame) {
    SceneObject& owner = E().CreateObject("owner");
    E().AddSystem(FramePhase::Input, &owner, [this] {
        log.push_back("owned");
        if (log.size() == 1) E().AddSystem(FramePhase::Input, nullptr, [this] { log.push_back("added"); });
    });
    Step();
    EXPECT_EQ(log, (Log{"owned"}));
    Step();
    EXPECT_EQ(log, (Log{"owned", "owned", "added"}));
    owner.Destroy();
    Step();  // the destroy lands at the end of this frame, so the system still runs in it
    log.clear();
    Step(2);
    EXPECT_EQ(log, (Log{"added", "added"}));
}

// Logs into its own engine's report when asked.
class Reporter : public Component {
public:
    void Say(const std::string& what) { GetEngine().GetReport().LogEvent(what); }
};

int Count(Engine& e, const std::string& kind) {
    int n = 0;
    for (const auto& event : e.GetReport().Events()) n += event["kind"] == kind;
    return n;
}

// A component reaches the engine of its own scene, whichever engine was made last; so does an
// object's destruction.
TEST(EngineOwnerTest, ObjectsReachTheEngineOfTheirOwnScene) {
    skerry_test::TempDir dir;
    Engine::Options options;
    options.AssetsRoot = dir.Path();
    options.SettingsInMemory = true;
    Engine first(options);
    Engine second(options);
    SceneObject& a = first.CreateObject("a");
    auto& reporter = a.AddComponent<Reporter>();
    EXPECT_EQ(a.GetEngine(), &first);
    EXPECT_EQ(&reporter.GetEngine(), &first);
    EXPECT_EQ(second.CreateObject("b").GetEngine(), &second);

    reporter.Say("hello");
    EXPECT_EQ(Count(first, "hello"), 1);
    EXPECT_EQ(Count(second, "hello"), 0);

    Ref<SceneObject> ref(&a);
    a.Destroy();
    second.Frame();
    EXPECT_TRUE(ref);  // not the second engine's to destroy
    first.Frame();
    EXPECT_FALSE(ref);
}

Task WaitThenMark(double seconds, bool* done) {
    co_await WaitSeconds{static_cast<float>(seconds)};
    *done = true;
}

// A task's waits read the clock of the engine it runs on, and its handle asks that engine, even with a
// newer engine alive and ahead in time.
TEST(EngineOwnerTest, TasksWaitOnTheirOwnEnginesClock) {
    skerry_test::TempDir dir;
    Engine::Options options;
    options.AssetsRoot = dir.Path();
    options.SettingsInMemory = true;
    Engine first(options);
    Engine second(options);
    for (int i = 0; i < 90; ++i) second.Frame();  // three seconds ahead
    bool never = false;
    second.StartTask(second.CreateObject("busy"), WaitThenMark(100, &never));

    bool done = false;
    TaskHandle handle = first.StartTask(first.CreateObject("waiter"), WaitThenMark(1.0, &done));
    EXPECT_TRUE(handle.IsRunning());
    for (int i = 0; i < 29; ++i) first.Frame();
    EXPECT_FALSE(done);
    for (int i = 0; i < 3 && !done; ++i) first.Frame();
    EXPECT_TRUE(done);
    EXPECT_FALSE(handle.IsRunning());  // the second engine's task 1 still runs
}

}  // namespace
