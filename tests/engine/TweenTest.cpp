// Tweens and sequences: easing, timing, loops, unscaled time, kill and owner binding.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "support/EngineFixture.h"

using namespace engine;
using skerry_test::EngineFixture;

namespace {

// Plays tweens and sequences by stepping the engine a frame at a time, 30 frames to the second,
// then checks the animated values, the callbacks and how many tweens are left. FloatTo starts from
// whatever value holds and writes back to it, so tweens running together in one test share that
// float. Callbacks that need an order push names into log. GoogleTest builds a new fixture for
// each test, so value starts at 0 and log empty. The pool and easing tests need no engine and
// stand outside the fixture.
class TweenTest : public EngineFixture {
protected:
    std::vector<std::string> log;
    float value = 0;
    Tween& FloatTo(float end, float duration) {
        return E().Tweens().To(
            nullptr, [this] { return value; }, [this](float v) { value = v; }, end, duration);
    }
};

TEST(TweenPoolTest, BlocksAreReusedAndEveryTweenIsDestroyedOnTheWayBack) {
    TweenPool pool;
    pool.Reserve(300);
    // The pool may set up more than the 300 asked for, so later checks compare with this measured
    // count.
    const std::size_t blocks = pool.Blocks();
    ASSERT_GE(blocks, 300u);
    auto held = std::make_shared<int>(7);  // each tween's function keeps a copy
    std::vector<TweenPool::Ptr> tweens;
    for (int i = 0; i < 300; ++i)
        tweens.push_back(pool.Make<CurveTween>(
            nullptr, [held](float) { (void)held; }, 1.0f));
    EXPECT_EQ(pool.InUse(), 300u);
    // 300 copies inside the tweens plus held itself; the count shows whether a tween's function
    // was really destroyed.
    EXPECT_EQ(held.use_count(), 301);
    std::vector<const void*> freed;
    for (int i = 0; i < 100; ++i) {
        // Casting to const void* gives the start of the whole object, so a CurveTween and a
        // Sequence in the same block compare equal whatever their base class offsets.
        freed.push_back(dynamic_cast<const void*>(tweens.back().get()));
        tweens.pop_back();
    }
    EXPECT_EQ(pool.InUse(), 200u);
    EXPECT_EQ(held.use_count(), 201);
    // New tweens land in the blocks just given back; the pool does not grow.
    for (int i = 0; i < 100; ++i) {
        // A Sequence has to fit a block that held a CurveTween: blocks are shared between tween
        // types.
        tweens.push_back(pool.Make<Sequence>());
        const void* at = dynamic_cast<const void*>(tweens.back().get());
        EXPECT_NE(std::find(freed.begin(), freed.end(), at), freed.end());
    }
    EXPECT_EQ(pool.Blocks(), blocks);
    // Past the reserve it grows by itself.
    for (std::size_t i = 0; i < blocks; ++i) tweens.push_back(pool.Make<Sequence>());
    // 300 were in use already, so adding as many as there are blocks must overrun them.
    EXPECT_GT(pool.Blocks(), blocks);
    tweens.clear();
    EXPECT_EQ(pool.InUse(), 0u);
    EXPECT_EQ(held.use_count(), 1);
}

TEST_F(TweenTest, TweensMadeAgainInReusedBlocksStillPlayToTheirEnds) {
    TweenService& tweens = E().Tweens();
    tweens.SetCapacity(40, 10);
    // Every kind made through the service, moved into a sequence, killed and swept, fits and works.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 40; ++i) FloatTo(1.0f, 0.1f);
        Sequence& s = tweens.NewSequence();
        // This tween and the 40 loose ones all end at 0.1 s on the same float. The 0 expected
        // below means the sequence, made last, also writes last.
        s.Append(FloatTo(0.0f, 0.1f)).AppendCallback([this] { log.push_back("done"); });
        // 0.1 s is 3 frames; 6 leave time for finished tweens to be swept before the next round
        // takes their blocks.
        Step(6);
        EXPECT_EQ(tweens.ActiveCount(), 0);
    }
    EXPECT_FLOAT_EQ(value, 0.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"done", "done", "done"}));
}

TEST(EaseTest, CurvesStartAtZeroEndAtOneAndHaveTheirShape) {
    for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::InQuart, Ease::OutQuart,
                   Ease::InBack, Ease::OutBack, Ease::InOutSine}) {
        EXPECT_FLOAT_EQ(Evaluate(e, 0), 0);
        EXPECT_FLOAT_EQ(Evaluate(e, 1), 1);
    }
    // OutQuad is 1 - (1 - t)^2, so 1 - 0.25 = 0.75 halfway; InQuad is t^2, so 0.25.
    EXPECT_FLOAT_EQ(Evaluate(Ease::OutQuad, 0.5f), 0.75f);
    EXPECT_FLOAT_EQ(Evaluate(Ease::InQuad, 0.5f), 0.25f);
    EXPECT_NEAR(Evaluate(Ease::InOutSine, 0.5f), 0.5f, 1e-6);
    EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0);   // pulls back first
    EXPECT_GT(Evaluate(Ease::OutBack, 0.8f), 1);  // overshoots
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndEndLandsExactly) {
    bool done = false;
    FloatTo(10, 1.0f).OnComplete([&] { done = true; });
    Step(15);
    // No ease was set: halfway through, OutQuad gives 10 * 0.75 = 7.5, where a linear tween would
    // give 5.
    EXPECT_NEAR(value, 7.5f, 1e-3);
    // Frame 29 of 30, the last one before completion.
    Step(14);
    EXPECT_FALSE(done);
    Step(1);
    EXPECT_TRUE(done);
    // Compared exactly: the last update must write the end value itself, not a sum that comes
    // close.
    EXPECT_EQ(value, 10);
    EXPECT_EQ(E().Tweens().ActiveCount(), 0);
}

TEST_F(TweenTest, SequenceAppendJoinInsertAndCallbacksFireAtTheirTimes) {
    float a = 0;
    float b = 0;
    auto& tw = E().Tweens();
    Sequence& seq = tw.NewSequence();
    double start = E().GetTime().RealTime();
    // Logs a name with the frames passed since start. Rounding keeps a time such as 5.9999 frames
    // from being cut down to 5.
    auto stamp = [&](const char* name) {
        log.push_back(std::string(name) + "@" +
                      std::to_string(static_cast<int>(std::lround((E().GetTime().RealTime() - start) * 30))));
    };
    seq.AppendCallback([&] { stamp("begin"); });
    seq.Append(tw.To(
                     nullptr, [&] { return a; }, [&](float v) { a = v; }, 1, 0.5f)
                   .SetEase(Ease::Linear));
    // Join starts b together with a, at 0 s. As b lasts 1 s, the sequence is now 1 s long rather
    // than 0.5 s.
    seq.Join(tw.To(
                   nullptr, [&] { return b; }, [&](float v) { b = v; }, 2, 1.0f)
                 .SetEase(Ease::Linear));
    // Insert takes a time from the sequence's start, and at 0.2 s (frame 6) it does not move what
    // is appended later.
    seq.InsertCallback(0.2f, [&] { stamp("insert"); });
    seq.AppendInterval(0.5f);
    seq.AppendCallback([&] { stamp("end"); });
    seq.OnComplete([&] { stamp("complete"); });
    // 1 s for the joined pair plus the 0.5 s interval, which puts "end" at frame 45.
    EXPECT_FLOAT_EQ(seq.Duration(), 1.5f);
    Step(15);  // 0.5 s
    EXPECT_FLOAT_EQ(a, 1);
    EXPECT_NEAR(b, 1, 1e-5);
    Step(30);
    EXPECT_FLOAT_EQ(b, 2);
    // Frames are counted from the start: 1 frame = 1/30 s.
    EXPECT_EQ(log, (std::vector<std::string>{"begin@1", "insert@6", "end@45", "complete@45"}));
}

TEST_F(TweenTest, YoyoLoopGoesUpAndBackDown) {
    // The troops' hit flash: 0 to 0.75 over 0.15 s, twice, yoyo.
    std::vector<float> seen;
    FloatTo(0.75f, 0.15f).SetEase(Ease::InOutSine).SetLoops(2, LoopType::Yoyo).OnUpdate([&] {
        seen.push_back(value);
    });
    Step(12);
    ASSERT_EQ(seen.size(), 9u);  // 0.3 s = 9 frames
    // Frames fall at k/30 s: the backward half mirrors the forward one around 0.15 s.
    for (int i = 0; i < 4; ++i) {
        // The climb ends at seen[3]. Its neighbour seen[4] is its mirror image, so the two are
        // equal and no rise can be asked for.
        if (i < 3) {
            EXPECT_LT(seen[i], seen[i + 1]);
        }
        EXPECT_NEAR(seen[i], seen[7 - i], 1e-4) << i;
    }
    // One pass is 4.5 frames, so the peak falls between frames 4 and 5 and 0.75 itself is never
    // seen.
    EXPECT_GT(seen[3], 0.7f);
    EXPECT_LE(*std::max_element(seen.begin(), seen.end()), 0.75f);
    EXPECT_EQ(seen.back(), 0);
}

TEST_F(TweenTest, RestartLoopsAndDelay) {
    int completes = 0;
    FloatTo(1, 0.1f).SetEase(Ease::Linear).SetLoops(3).SetDelay(0.1f).OnComplete([&] { ++completes; });
    value = 5;  // start values are taken when the delay has passed
    Step(2);
    EXPECT_EQ(value, 5);
    // Five frames in, 3 of them delay: two thirds of the first pass takes value from 5 to about
    // 2.33.
    Step(3);
    EXPECT_LT(value, 5);
    Step(10);
    // 3 frames of delay and 3 loops of 3 frames make 12 of the 15 stepped. A delay before every
    // loop would need 18 and fail here.
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(value, 1);
}

TEST_F(TweenTest, UnscaledTweenPlaysAtTimeScaleZeroScaledOneWaits) {
    float scaled = 0;
    E().Tweens().To(
        nullptr, [&] { return scaled; }, [&](float v) { scaled = v; }, 1, 0.5f);
    FloatTo(1, 0.5f).SetUnscaled(true);
    E().GetTime().SetTimeScale(0);
    // Both tweens would end in these 15 frames; only the unscaled one sees time pass.
    Step(15);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(scaled, 0);
}

TEST_F(TweenTest, KilledTweenNeverCallsBackUnlessCompleted) {
    bool completed = false;
    int updates = 0;
    // A Ref turns false once its tween is gone, so it can be tested after the sweep, unlike a
    // plain reference.
    Ref<Tween> t(&FloatTo(1, 1.0f).OnComplete([&] { completed = true; }).OnUpdate([&] { ++updates; }));
    Step(3);
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->IsPlaying());
    t->Kill();
    int before = updates;
    // Longer than the tween's 30 frames, so a tween still alive would have completed by now.
    Step(40);
    EXPECT_FALSE(completed);
    EXPECT_EQ(updates, before);
    EXPECT_FALSE(t);  // removed from the service

    Tween& other = FloatTo(3, 1.0f).OnComplete([&] { completed = true; });
    Step(1);
    // Kill(true) jumps to the end value and calls OnComplete at once, with no Step in between.
    other.Kill(true);
    EXPECT_TRUE(completed);
    EXPECT_EQ(value, 3);
}

TEST_F(TweenTest, TweenBoundToDestroyedObjectDiesSilently) {
    SceneObject& o = E().CreateObject("o");
    bool completed = false;
    E().Tweens().Move(o, {5, 0, 0}, 0.5f).OnComplete([&] { completed = true; });
    Sequence& seq = E().Tweens().NewSequence();
    // The callback does not touch the object, so SetOwner alone ties the sequence to it.
    seq.AppendInterval(0.2f).AppendCallback([&] { completed = true; }).SetOwner(&o);
    // 0.1 s: neither the 0.2 s sequence nor the 0.5 s move has finished when the object goes.
    Step(3);
    o.Destroy();
    Step(30);
    EXPECT_FALSE(completed);
    EXPECT_EQ(E().Tweens().ActiveCount(), 0);
}

TEST_F(TweenTest, ZeroLengthSequenceRunsItsCallbacksOnNextUpdate) {
    Sequence& seq = E().Tweens().NewSequence();
    seq.AppendCallback([&] { log.push_back("a"); }).AppendCallback([&] { log.push_back("b"); });
    EXPECT_TRUE(log.empty());
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
}

TEST_F(TweenTest, ObjectFormsMoveScalePunchAndShakeEndWhereTheyShould) {
    SceneObject& o = E().CreateObject("o");
    o.SetLocalScale({1, 1, 1});
    auto& tw = E().Tweens();
    // Axis 2 is z.
    tw.MoveAxis(o, 2, -4.6f, 0.5f);
    Step(15);
    EXPECT_FLOAT_EQ(o.Position().z, -4.6f);

    tw.PunchScale(o, {0.3f, 0.3f, 0.3f}, 0.4f, 4, 1);
    Step(1);
    EXPECT_GT(o.LocalScale().x, 1.0f);
    // 13 frames in all, one more than the punch's 0.4 s, after which the scale must be back at
    // rest.
    Step(12);
    EXPECT_FLOAT_EQ(o.LocalScale().x, 1.0f);

    Vec3 before = o.LocalPosition();
    float maxOff = 0;
    tw.ShakePosition(o, 0.5f, {0.5f, 0, 0.5f}, 20).OnUpdate([&] {
        maxOff = std::max(maxOff, (o.LocalPosition() - before).Magnitude());
    });
    Step(16);
    EXPECT_GT(maxOff, 0.1f);
    // Up to 0.5 on both x and z gives at most 0.5 * sqrt(2), about 0.707; 1.42 is sqrt(2) rounded
    // up.
    EXPECT_LE(maxOff, 0.5f * 1.42f);
    EXPECT_NEAR((o.LocalPosition() - before).Magnitude(), 0, 1e-5);

    tw.Scale(o, 2.0f, 0.2f);
    tw.Rotate(o, {0, 0, 90}, 0.2f);
    Step(6);
    EXPECT_EQ(o.LocalScale(), (Vec3{2, 2, 2}));
    EXPECT_NEAR(o.Rotation().EulerAngles().z, 90, 1e-3);
}

TEST_F(TweenTest, CapacityReservesAndMoreStillWork) {
    E().Tweens().SetCapacity(2, 1);
    // Room for 2 tweens and 1 sequence; the ten tweens below go well past it.
    EXPECT_EQ(E().Tweens().Capacity(), 3);
    int done = 0;
    for (int i = 0; i < 10; ++i) FloatTo(1, 0.1f).OnComplete([&] { ++done; });
    Step(3);
    EXPECT_EQ(done, 10);
}

}  // namespace
