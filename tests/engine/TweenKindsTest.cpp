// The tween kinds a step reaches without a getter or setter: values held in place, object moves and
// scales, and the shortcut a step takes inside one loop.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Engine.h"
#include "support/EngineFixture.h"

using namespace engine;
using skerry_test::EngineFixture;

namespace {

class TweenKindsTest : public EngineFixture {};

// A sequence plays its tween through Goto, which divides the loop out of the time every step; a
// top-level tween takes the shortcut inside a loop. Both must show the very same floats every frame,
// across loop bounds that frames of 1/30 s land on or a hair short of.
TEST_F(TweenKindsTest, AStepInsideALoopShowsWhatTheFullTimelineWould) {
    struct Case {
        float duration;
        int loops;
        LoopType type;
        Ease ease;
    };
    const Case cases[] = {
        {0.1f, 6, LoopType::Yoyo, Ease::OutQuad},    {0.1f, 6, LoopType::Restart, Ease::Linear},
        {0.2f, 5, LoopType::Yoyo, Ease::InOutSine},  {1.0f / 3, 4, LoopType::Restart, Ease::OutBack},
        {0.15f, 7, LoopType::Yoyo, Ease::InOutQuad}, {0.05f, 9, LoopType::Yoyo, Ease::InQuart},
    };
    TweenService& tw = E().Tweens();
    for (const Case& c : cases) {
        float direct = 0;
        float played = 0;
        tw.To(nullptr, &direct, 3.0f, c.duration).SetEase(c.ease).SetLoops(c.loops, c.type);
        Tween& inner = tw.To(nullptr, &played, 3.0f, c.duration).SetEase(c.ease).SetLoops(c.loops, c.type);
        tw.NewSequence().Append(inner);
        int frames = static_cast<int>(c.duration * static_cast<float>(c.loops) * 30) + 3;
        for (int f = 0; f < frames; ++f) {
            Step();
            ASSERT_EQ(direct, played) << "duration " << c.duration << ", frame " << f;
        }
        EXPECT_EQ(tw.ActiveCount(), 0);
    }
}

// The service steps a started tween inside its loop by itself: a float field on its state alone, a float
// through its setter, any other kind by one render; a tween with an update callback always goes the
// general way. All four must show the same floats every frame, through delays, owners, unscaled time
// and a change of time scale.
TEST_F(TweenKindsTest, TheServicesOwnStepShowsWhatTheGeneralStepWould) {
    struct Case {
        float duration;
        int loops;
        LoopType type;
        Ease ease;
        float delay;
        bool owned;
        bool unscaled;
    };
    const Case cases[] = {
        {0.1f, 6, LoopType::Yoyo, Ease::OutQuad, 0, false, false},
        {0.2f, 5, LoopType::Yoyo, Ease::InOutSine, 0.15f, true, false},
        {1.0f / 3, 4, LoopType::Restart, Ease::OutBack, 0.05f, false, true},
        {0.15f, 7, LoopType::Yoyo, Ease::InBack, 0.1f, true, true},
        {0.37f, 3, LoopType::Restart, Ease::Linear, 0, true, false},
    };
    TweenService& tw = E().Tweens();
    SceneObject& owner = E().CreateObject("owner");
    for (const Case& c : cases) {
        float field = 0.5f;
        float viaSetter = 0.5f;
        float curve = 0.5f;
        float general = 0.5f;
        const Tracked* o = c.owned ? &owner : nullptr;
        auto setUp = [&](Tween& t) {
            t.SetEase(c.ease).SetLoops(c.loops, c.type).SetDelay(c.delay).SetUnscaled(c.unscaled);
        };
        setUp(tw.To(o, &field, 3.0f, c.duration));
        setUp(tw.To(
            o, [&] { return viaSetter; }, [&](float v) { viaSetter = v; }, 3.0f, c.duration));
        setUp(tw.Curve(
            o, {}, [&](float k) { curve = 0.5f + (3.0f - 0.5f) * k; }, c.duration));
        setUp(tw.To(o, &general, 3.0f, c.duration).OnUpdate([] {}));
        int frames = static_cast<int>((c.delay + c.duration * static_cast<float>(c.loops)) * 30 * 2) + 3;
        for (int f = 0; f < frames; ++f) {
            E().GetTime().SetTimeScale(f < 10 ? 1.0f : 0.5f);
            Step();
            ASSERT_EQ(field, general) << "duration " << c.duration << ", frame " << f;
            ASSERT_EQ(viaSetter, general) << "duration " << c.duration << ", frame " << f;
            ASSERT_EQ(curve, general) << "duration " << c.duration << ", frame " << f;
        }
        EXPECT_EQ(field, c.type == LoopType::Yoyo && c.loops % 2 == 0 ? 0.5f : 3.0f);
        EXPECT_EQ(tw.ActiveCount(), 0);
    }
}

TEST_F(TweenKindsTest, ValuesHeldInPlaceEndExactlyAndStopWithTheirOwner) {
    SceneObject& owner = E().CreateObject("owner");
    float alpha = 1;
    Rgba color{0, 0, 0, 1};
    int done = 0;
    int updates = 0;
    TweenService& tw = E().Tweens();
    tw.To(nullptr, &color, Rgba{1, 0.5f, 0.25f, 0}, 0.3f).OnComplete([&] { ++done; });
    tw.To(&owner, &alpha, 0.0f, 1.0f).OnUpdate([&] { ++updates; }).OnComplete([&] { ++done; });
    // Without an update callback the service steps these by itself; the owner binds them just the same.
    float beta = 1;
    float gamma = 1;
    tw.To(&owner, &beta, 0.0f, 1.0f);
    tw.To(
        &owner, [&] { return gamma; }, [&](float v) { gamma = v; }, 0.0f, 1.0f);
    Step(5);
    EXPECT_LT(alpha, 1.0f);
    EXPECT_GT(alpha, 0.0f);
    EXPECT_EQ(updates, 5);
    Step(5);
    EXPECT_EQ(color, (Rgba{1, 0.5f, 0.25f, 0}));
    EXPECT_EQ(done, 1);
    // Once the owner goes (at the end of the frame), the value is left where it was and nothing calls back.
    owner.Destroy();
    Step();
    float left = alpha;
    float betaLeft = beta;
    float gammaLeft = gamma;
    int updatesLeft = updates;
    Step(30);
    EXPECT_EQ(alpha, left);
    EXPECT_EQ(beta, betaLeft);
    EXPECT_EQ(gamma, gammaLeft);
    EXPECT_LT(beta, 1.0f);
    EXPECT_EQ(gamma, beta);
    EXPECT_LT(alpha, 1.0f);
    EXPECT_EQ(updates, updatesLeft);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(tw.ActiveCount(), 0);
}

TEST_F(TweenKindsTest, OneAxisLeavesTheOthersToWhoeverMovesThem) {
    SceneObject& o = E().CreateObject("o");
    o.SetLocalScale({1, 1, 1});
    TweenService& tw = E().Tweens();
    tw.MoveAxis(o, 0, 4.0f, 0.2f, true);
    tw.ScaleAxis(o, 1, 3.0f, 0.2f);
    for (int f = 0; f < 8; ++f) {
        o.SetLocalPosition({o.LocalPosition().x, 0, static_cast<float>(f)});
        Step();
    }
    EXPECT_EQ(o.LocalPosition(), (Vec3{4, 0, 7}));
    EXPECT_EQ(o.LocalScale(), (Vec3{1, 3, 1}));
    // Past y every axis is z.
    tw.MoveAxis(o, 5, -2.0f, 0.1f);
    Step(4);
    EXPECT_EQ(o.Position(), (Vec3{4, 0, -2}));
}

// Only a pass in which something ended sweeps; a tween killed by another's update in the same pass
// (after its own step) must still be gone when the pass is over.
TEST_F(TweenKindsTest, ATweenKilledLateInAPassIsGoneWhenThePassEnds) {
    float a = 0;
    float b = 0;
    TweenService& tw = E().Tweens();
    Ref<Tween> first(&tw.To(nullptr, &a, 1.0f, 1.0f));
    tw.To(nullptr, &b, 1.0f, 1.0f).OnUpdate([&] {
        if (Tween* t = first.Get()) t->Kill();
    });
    Step();
    EXPECT_FALSE(first);
    EXPECT_EQ(tw.ActiveCount(), 1);
}

}  // namespace
