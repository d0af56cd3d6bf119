// The trailing hand: its geometric approach, the snap on long frames, the press squeeze and slowdown,
// and the camera it takes after a scene change.
#include "tools/HandFollow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"
#include "support/EngineFixture.h"

using namespace engine;
using skerry::HandFollow;

namespace {

// A canvas, a full-screen area whose local plane is the screen's pixels, the hand under it and its
// picture under the hand.
struct HandRig {
    SceneObject* canvas;
    HandFollow* follow;
    SceneObject* picture;
};

HandRig BuildHand(Engine& e) {
    SceneObject& canvas = e.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    SceneObject& area = canvas.CreateChild("Area");
    auto& rect = area.AddComponent<UiRect>();
    rect.AnchorMin = {0, 0};
    rect.AnchorMax = {1, 1};
    rect.SizeDelta = {0, 0};
    rect.Pivot = {0, 0};
    rect.SetAnchoredPosition({0, 0});
    SceneObject& handObject = area.CreateChild("HandFollow");
    SceneObject& picture = handObject.CreateChild("Hand");
    auto& follow = handObject.AddComponent<HandFollow>();
    follow.hand = &picture;
    return {&canvas, &follow, &picture};
}

Camera& BuildCamera(Engine& e, float x) {
    SceneObject& o = e.CreateObject("Main Camera");
    o.SetPosition({x, 10, 0});
    auto& cam = o.AddComponent<Camera>();
    e.SetMainCamera(&cam);
    return cam;
}

class HandFollowTest : public skerry_test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Screen::SetSize(540, 960);
        _input = std::make_unique<Input>(E());
        _rig = BuildHand(E());
    }
    void TearDown() override {
        _input.reset();
        EngineFixture::TearDown();
    }

    Vec2 HandAt() const {
        Vec3 p = _rig.follow->Object().LocalPosition();
        return {p.x, p.y};
    }
    float Scale() const { return _rig.picture->LocalScale().x; }
    static float Distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }
    // Puts the hand at `at` (local = screen pixels) and lets one frame pass with the pointer on it, so
    // the count the hand is created with has run out.
    void Settle(Vec2 at, float depth = 0) {
        _rig.follow->Object().SetLocalPosition({at.x, at.y, depth});
        _input->Queue(Input::Phase::Move, at);
        Step();
        ASSERT_LT(_rig.follow->clickCounter, 0);
    }

    std::unique_ptr<Input> _input;
    HandRig _rig;
};

TEST_F(HandFollowTest, TheAreaPlaneIsTheScreen) {
    Vec2 local;
    ASSERT_TRUE(_rig.follow->Object().Parent()->GetComponent<UiRect>()->ScreenPointToLocal({10, 20}, local));
    EXPECT_NEAR(local.x, 10, 1e-4f);
    EXPECT_NEAR(local.y, 20, 1e-4f);
}

TEST_F(HandFollowTest, WithThePointerStillTheHandClosesAShrinkingFractionOfTheGapEachFrame) {
    const Vec2 pointer{300, 500};
    const Vec2 start{300 - 90, 500 - 120};  // 150 px away
    ASSERT_NO_FATAL_FAILURE(Settle(start, 40));
    _input->Queue(Input::Phase::Move, pointer);
    float gap = Distance(start, pointer);
    float depth = _rig.follow->Object().LocalPosition().z;
    ASSERT_GT(depth, 30);
    float lastRate = 1e9f;
    // Until the gap is down to the float resolution of a position around 300 px.
    for (int frame = 0; frame < 60 && gap > 0.02f; ++frame) {
        Step();
        // Below 200 px the rate is 5 + d / 20, and each 1/30 s frame covers rate / 30 of the gap.
        const float rate = 5 + gap / 20;
        const float keep = 1 - rate / 30;
        const float now = Distance(HandAt(), pointer);
        EXPECT_NEAR(now, gap * keep, 1e-3f * gap + 1e-4f) << "frame " << frame;
        EXPECT_NEAR(_rig.follow->Object().LocalPosition().z, depth * keep, 1e-3f * depth + 1e-5f)
            << "the depth eases towards 0 alike, frame " << frame;
        // Still on the straight line from the start: it never overshoots or veers.
        Vec2 h = HandAt();
        EXPECT_NEAR((h.x - pointer.x) * 120 - (h.y - pointer.y) * 90, 0, 1e-2f) << "frame " << frame;
        EXPECT_LE(h.x, pointer.x + 1e-4f);
        EXPECT_LE(rate, lastRate);
        lastRate = rate;
        gap = now;
        depth = _rig.follow->Object().LocalPosition().z;
    }
    EXPECT_NEAR(lastRate, 5, 0.01f) << "close by, the rate has fallen to 5";
    EXPECT_LE(gap, 0.02f);
}

TEST_F(HandFollowTest, AFrameLongEnoughForABlendOfOneSnapsOntoThePointer) {
    struct Case {
        int fps;
        float distance;
        float left;  // of the gap after one frame
    };
    const Case cases[] = {
        {15, 200, 0},               // rate 15 × 1/15 s: exactly the whole way
        {15, 600, 0},               // the rate stops at 15
        {10, 250, 0},               // a blend of 1.5 is clamped to 1: no overshoot
        {30, 200, 0.5f},            // the same rate over a shorter frame
        {15, 100, 1 - 10.0f / 15},  // rate 10
        {15, 1000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("fps " + std::to_string(c.fps) + ", " + std::to_string(c.distance) + " px");
        E().GetTime().SetTargetFrameRate(c.fps);
        const Vec2 start{100, 200};
        ASSERT_NO_FATAL_FAILURE(Settle(start));
        const Vec2 pointer{start.x, start.y + c.distance};
        _input->Queue(Input::Phase::Move, pointer);
        Step();
        EXPECT_NEAR(Distance(HandAt(), pointer), c.left * c.distance, 1e-3f);
        EXPECT_LE(HandAt().y, pointer.y + 1e-3f);
    }
}

// Presses at the given frames (released in between) with the pointer kept 400 px from the hand, so
// the follow rate is 15: each frame covers half the gap, or 0.45 × that while a press is felt.
struct PressCase {
    std::string name;
    std::vector<int> presses;
    int lastSqueezed;  // the squeeze target is 0.9 on frames first press .. lastSqueezed
    int lastSlow;      // the slow follow runs frames first press .. lastSlow
};

TEST_F(HandFollowTest, APressSqueezesTheHandAndSlowsItForTwentyFrames) {
    const PressCase cases[] = {
        {"one press on frame 0", {0}, 18, 20},
        {"a second press during the squeeze restarts the count", {0, 10}, 28, 30},
        {"a press just as the squeeze ends", {0, 19}, 37, 39},
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(Settle({270, 480}));
        _rig.picture->SetLocalScale({1, 1, 1});
        const std::set<int> presses(c.presses.begin(), c.presses.end());
        float last = Scale();
        float sign = 1;
        for (int frame = 0; frame <= c.lastSlow + 12; ++frame) {
            Vec2 from = HandAt();
            Vec2 to{from.x + 400 * sign, from.y};
            sign = -sign;
            if (presses.count(frame)) {
                if (_input->Held()) _input->Queue(Input::Phase::Up, from);
                _input->Queue(Input::Phase::Down, to);
            } else {
                _input->Queue(Input::Phase::Move, to);
            }
            Step();
            const float covered = 1 - Distance(HandAt(), to) / 400;
            const bool slow = frame <= c.lastSlow;
            EXPECT_NEAR(covered, slow ? 0.5f * 0.45f : 0.5f, 1e-4f) << "frame " << frame;

            const float s = Scale();
            if (frame <= c.lastSqueezed) {
                EXPECT_LE(s, last + 1e-6f) << "shrinking or at 0.9, frame " << frame;
                EXPECT_LT(s, 1.0f) << "frame " << frame;
            } else if (frame == c.lastSqueezed + 1) {
                EXPECT_NEAR(s - last, 0.65f * (1 - last), 1e-5f) << "growing back, frame " << frame;
                EXPECT_GT(s - last, 0.06f) << "it had nearly reached 0.9";
            } else {
                EXPECT_GE(s, last - 1e-6f) << "frame " << frame;
            }
            last = s;
        }
        EXPECT_NEAR(Scale(), 1.0f, 1e-4f) << "back to full size";
        // Released before the next case.
        _input->Queue(Input::Phase::Up, HandAt());
    }
}

TEST_F(HandFollowTest, TheSqueezeBottomsOutAtNinetyPercent) {
    ASSERT_NO_FATAL_FAILURE(Settle({270, 480}));
    _input->Queue(Input::Phase::Down, {270, 480});
    float lowest = 1;
    for (int frame = 0; frame < 19; ++frame) {
        Step();
        lowest = std::min(lowest, Scale());
    }
    EXPECT_NEAR(lowest, 0.9f, 1e-4f);
    EXPECT_GE(lowest, 0.9f - 1e-6f);
}

// A scene with a camera, and with `withHand` a hand of its own too.
void RegisterLevel(Engine& e, bool withHand, std::vector<Camera*>& cameras, std::vector<HandRig>& hands) {
    e.RegisterScene("Level", [withHand, &cameras, &hands](Engine& engine) {
        cameras.push_back(&BuildCamera(engine, static_cast<float>(cameras.size())));
        if (withHand) hands.push_back(BuildHand(engine));
    });
}

TEST_F(HandFollowTest, AfterASceneReloadTheHandMapsThroughTheNewMainCamera) {
    struct Case {
        std::string name;
        bool persistent;      // one hand kept across the loads, else each scene builds its own
        bool offOverTheLoad;  // the hand is switched off while the scene changes
    };
    const Case cases[] = {
        {"a hand that survives the load", true, false},
        {"a hand built by the new scene", false, false},
        {"a surviving hand switched off over the load", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Camera*> cameras;
        std::vector<HandRig> hands;
        RegisterLevel(E(), !c.persistent, cameras, hands);
        if (c.persistent) {
            _rig.canvas->MarkPersistent();
            hands.push_back(_rig);
        }
        ASSERT_TRUE(E().LoadScene("Level"));
        Step();
        ASSERT_EQ(cameras.size(), 1u);
        HandRig first = hands.back();
        EXPECT_EQ(first.follow->mainCam.Get(), cameras[0]);

        if (c.offOverTheLoad) first.follow->Object().SetActive(false);
        ASSERT_TRUE(E().LoadScene("Level"));
        Step();
        ASSERT_EQ(cameras.size(), 2u);
        ASSERT_EQ(E().MainCamera(), cameras[1]);
        HandRig rig = hands.back();
        if (c.offOverTheLoad) {
            EXPECT_FALSE(rig.follow->mainCam) << "the old camera is gone";
            rig.follow->Object().SetActive(true);
        }
        EXPECT_EQ(rig.follow->mainCam.Get(), cameras[1]);
        auto* canvas = rig.canvas->GetComponent<Canvas>();
        EXPECT_EQ(canvas->RenderMode, Canvas::Mode::ScreenCamera);
        EXPECT_EQ(canvas->RenderCamera.Get(), cameras[1]);

        // And it follows the pointer as before.
        rig.follow->Object().SetLocalPosition({100, 100, 0});
        _input->Queue(Input::Phase::Move, {400, 500});
        for (int i = 0; i < 90; ++i) Step();
        EXPECT_NEAR(rig.follow->Object().LocalPosition().x, 400, 0.01f);
        EXPECT_NEAR(rig.follow->Object().LocalPosition().y, 500, 0.01f);

        // Next case from a clean slate.
        if (c.persistent) rig.canvas->Destroy();
        E().RegisterScene("Level", [](Engine&) {});
        E().LoadScene("Test");
        Step();
        _rig = BuildHand(E());
    }
}

TEST_F(HandFollowTest, AGivenPointerSourceReplacesThePlayersPointer) {
    ASSERT_NO_FATAL_FAILURE(Settle({100, 100}));
    skerry::PointerSample demo{false, {300, 100}};
    _rig.follow->Pointer = [&demo] { return std::optional(demo); };
    _input->Queue(Input::Phase::Down, {500, 900});  // the player's pointer is ignored now
    for (int i = 0; i < 90; ++i) Step();
    EXPECT_NEAR(HandAt().x, 300, 0.01f);
    EXPECT_NEAR(HandAt().y, 100, 0.01f);
    EXPECT_LT(_rig.follow->clickCounter, 0) << "nor is the player's press";
    demo.PressedThisFrame = true;
    Step();
    EXPECT_EQ(_rig.follow->clickCounter, _rig.follow->clickCounterBase - 1);
    // No pointer at all: the hand stays where it was heading.
    _rig.follow->Pointer = [] { return std::optional<skerry::PointerSample>(); };
    for (int i = 0; i < 30; ++i) Step();
    EXPECT_NEAR(HandAt().x, 300, 0.01f);
}

}  // namespace
