// The model animator: flag-chosen looping clips, trigger one-shots, the held final state, frame timing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "engine/ModelAnimator.h"
#include "engine/SceneObject.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Frames are told apart by name only; nothing is drawn here.
AnimationClip Clip(const std::string& name, int frames, float fps, bool loop) {
    AnimationClip c;
    c.Name = name;
    c.FrameRate = fps;
    c.Loop = loop;
    for (int i = 0; i < frames; ++i)
        c.Frames.push_back(std::make_shared<Sprite>(name + "_" + std::to_string(i), nullptr,
                                                    IntRect{0, 0, 1, 1}, Vec2{0.5f, 0.5f}, 100));
    return c;
}

std::shared_ptr<AnimatorController> TroopLike() {
    auto c = std::make_shared<AnimatorController>();
    for (AnimationClip clip : {Clip("idle", 2, 3, true), Clip("walk", 4, 8, true),
                               Clip("attack", 3, 10, false), Clip("hit", 1, 6, false),
                               Clip("die", 3, 6, false), Clip("blink", 2, 10, true), Clip("six", 2, 6, true)})
        c->Clips.emplace(clip.Name, clip);
    c->Looping = {{"1_Move", "walk"}, {"", "idle"}};
    c->Triggers = {
        {"2_Attack", {"attack", false}}, {"3_Damaged", {"hit", false}}, {"4_Death", {"die", true}}};
    return c;
}

// Calls a function from one hook of its own; placed before or after the animator in scene order.
class HookProbe : public Component {
public:
    std::function<void()> OnFrameCall, OnLateCall;

protected:
    void OnFrame() override {
        if (OnFrameCall) std::exchange(OnFrameCall, nullptr)();
    }
    void OnLateFrame() override {
        if (OnLateCall) std::exchange(OnLateCall, nullptr)();
    }
};

class ModelAnimatorTest : public skerry_test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        SceneObject& o = E().CreateObject("model");
        renderer = &o.AddComponent<SpriteRenderer>();
        animator = &o.AddComponent<ModelAnimator>();
        animator->Target = renderer;
        animator->Controller = TroopLike();
        animator->Reset();
    }
    void Fresh() {
        TearDown();
        SetUp();
    }
    std::string Shown() const { return renderer->GetSprite() ? renderer->GetSprite()->Name() : "(none)"; }
    // The frame index drawn after each of `frames` frames, as digits.
    std::string Drawn(int frames) {
        std::string out;
        for (int i = 0; i < frames; ++i) {
            Step();
            out += Shown().substr(Shown().rfind('_') + 1);
        }
        return out;
    }

    SpriteRenderer* renderer = nullptr;
    ModelAnimator* animator = nullptr;
};

TEST_F(ModelAnimatorTest, TheMoveFlagSwitchesBetweenStandingAndWalkingAtOnce) {
    EXPECT_EQ(Shown(), "idle_0");
    Step(4);
    animator->SetBool("1_Move", true);
    EXPECT_TRUE(animator->GetBool("1_Move"));
    EXPECT_EQ(animator->CurrentClip(), "walk");
    EXPECT_EQ(Shown(), "walk_0");
    Step(7);
    animator->SetBool("1_Move", true);  // setting it again does not restart the walk
    EXPECT_EQ(Shown(), "walk_1");
    animator->SetBool("1_Move", false);
    EXPECT_EQ(Shown(), "idle_0");
    animator->SetBool("unrelated", true);
    EXPECT_EQ(animator->CurrentClip(), "idle");
    EXPECT_FALSE(animator->GetBool("never set"));
}

TEST_F(ModelAnimatorTest, FramesFollowTheClipRateAtThirtyFramesASecond) {
    struct Case {
        const char* clip;
        const char* flag;
        int frames;
        const char* drawn;
    } cases[] = {
        {"blink", "b", 12, "000111000111"},          // 10 fps: three drawn frames each, looping
        {"six", "s", 12, "000001111100"},            // 6 fps: five each
        {"walk", "1_Move", 16, "0000111122223330"},  // 8 fps does not divide 30: frame k starts at k × 3.75
    };
    for (const Case& c : cases) {
        Fresh();
        // The looping state of the flag comes first, so it plays as soon as the flag is set.
        auto controller = TroopLike();
        controller->Looping.insert(controller->Looping.begin(), {c.flag, c.clip});
        animator->Controller = controller;
        animator->SetBool(c.flag, true);
        ASSERT_EQ(animator->CurrentClip(), c.clip);
        EXPECT_EQ(Drawn(c.frames), c.drawn) << c.clip;
    }
}

TEST_F(ModelAnimatorTest, TheClipRunsOnGameTimeSoAPauseHoldsIt) {
    animator->SetTrigger("2_Attack");
    Step(2);
    E().GetTime().SetTimeScale(0);
    EXPECT_EQ(Drawn(10), "0000000000");
    E().GetTime().SetTimeScale(0.5f);
    EXPECT_EQ(Drawn(8), "00011111");
}

TEST_F(ModelAnimatorTest, ATriggerPlaysItsOneShotOnceThenTheFlagsChooseAgain) {
    animator->SetBool("1_Move", true);
    animator->SetTrigger("2_Attack");
    EXPECT_EQ(Shown(), "attack_0");
    EXPECT_EQ(Drawn(2), "00");
    // A flag change waits for the one-shot to end.
    animator->SetBool("1_Move", false);
    EXPECT_EQ(Drawn(7), "0111222");
    EXPECT_EQ(animator->CurrentClip(), "attack");
    Step();
    EXPECT_EQ(animator->CurrentClip(), "idle");
    EXPECT_EQ(Shown(), "idle_0");

    // Back to walking when the flag is still set at the end.
    animator->SetBool("1_Move", true);
    animator->SetTrigger("3_Damaged");
    EXPECT_EQ(Shown(), "hit_0");
    Step(5);  // one frame at 6 fps covers five drawn frames
    EXPECT_EQ(Shown(), "hit_0");
    Step();
    EXPECT_EQ(Shown(), "walk_0");
}

TEST_F(ModelAnimatorTest, ANewTriggerCutsShortTheOneShotPlayingAndUnknownOnesAreIgnored) {
    animator->SetTrigger("2_Attack");
    Step(4);
    EXPECT_EQ(Shown(), "attack_1");
    animator->SetTrigger("no such trigger");
    EXPECT_EQ(Shown(), "attack_1");
    animator->SetTrigger("3_Damaged");
    EXPECT_EQ(Shown(), "hit_0");
    Step(4);
    EXPECT_EQ(animator->CurrentClip(), "hit");
    animator->SetTrigger("2_Attack");  // restarts from the first frame
    EXPECT_EQ(Shown(), "attack_0");
    EXPECT_EQ(Drawn(10), "0001112220");
    EXPECT_EQ(animator->CurrentClip(), "idle");
}

TEST_F(ModelAnimatorTest, DeathHoldsItsLastFrameAndIgnoresEverythingUntilReset) {
    animator->SetTrigger("2_Attack");
    Step();
    animator->SetTrigger("4_Death");
    EXPECT_TRUE(animator->IsFinal());
    EXPECT_EQ(Drawn(15), "000001111122222");
    Step(60);
    for (const char* t : {"2_Attack", "3_Damaged", "4_Death"}) animator->SetTrigger(t);
    animator->SetBool("1_Move", true);
    Step();
    EXPECT_EQ(Shown(), "die_2");
    animator->Reset();
    EXPECT_FALSE(animator->IsFinal());
    EXPECT_FALSE(animator->GetBool("1_Move"));
    EXPECT_EQ(Shown(), "idle_0");
    animator->SetTrigger("3_Damaged");
    EXPECT_EQ(Shown(), "hit_0");
}

TEST_F(ModelAnimatorTest, AClipStartedAnywhereInAFrameIsDrawnAtItsFirstFrameForItsFullTime) {
    // The probe that fires the trigger sits before or after the animator in scene order, and fires from
    // its frame hook or its late-frame hook; the attack shows the same way in every case.
    struct Case {
        bool before;
        bool late;
    } cases[] = {{true, false}, {true, true}, {false, false}, {false, true}};
    for (const Case& c : cases) {
        Fresh();
        SceneObject* first = nullptr;
        if (c.before) first = &E().CreateObject("probe");
        SceneObject& o = E().CreateObject("model");
        renderer = &o.AddComponent<SpriteRenderer>();
        animator = &o.AddComponent<ModelAnimator>();
        animator->Target = renderer;
        animator->Controller = TroopLike();
        SceneObject& probeObject = first ? *first : E().CreateObject("probe");
        HookProbe& probe = probeObject.AddComponent<HookProbe>();
        Step(2);
        (c.late ? probe.OnLateCall : probe.OnFrameCall) = [this] { animator->SetTrigger("2_Attack"); };
        EXPECT_EQ(Drawn(10), "0001112220") << "before " << c.before << " late " << c.late;
        EXPECT_EQ(animator->CurrentClip(), "idle");
    }
}

TEST_F(ModelAnimatorTest, SwitchingTheObjectOnStartsOverAndNoTargetIsHarmless) {
    animator->SetBool("1_Move", true);
    animator->SetTrigger("4_Death");
    Step(3);
    animator->Object().SetActive(false);
    animator->Object().SetActive(true);
    EXPECT_FALSE(animator->IsFinal());
    EXPECT_EQ(Shown(), "idle_0");

    animator->Target = nullptr;
    animator->SetTrigger("2_Attack");
    Step(12);
    EXPECT_EQ(animator->CurrentClip(), "idle");
    EXPECT_EQ(Shown(), "idle_0");
}

}  // namespace
