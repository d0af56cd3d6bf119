// The fixed-step clock: whole steps, counted rather than summed.
#include <gtest/gtest.h>

#include "engine/Time.h"

namespace {

using engine::Time;

void Steps(Time& t, int n) {
    for (int i = 0; i < n; ++i) {
        t.BeginFrame();
        t.EndFrame();
    }
}

TEST(TimeTest, ADaysWorthOfStepsEndsOnTheExactSecondAndARunStopsOnTheRightFrame) {
    // The headless loop stops at the first frame whose real time reaches the run's length (within the
    // runner's 1e-6 s): 200,000 s must be 6,000,000 frames, not one more.
    Time t;
    const double seconds = 200000;
    long frames = 0;
    while (frames < 6000010 && t.RealTime() + 1e-6 < seconds) {
        t.BeginFrame();
        t.EndFrame();
        ++frames;
    }
    EXPECT_EQ(frames, 6000000);
    EXPECT_EQ(t.FrameCount(), 6000000);
    EXPECT_EQ(t.RealTime(), 200000.0);
    EXPECT_EQ(t.GameTime(), 200000.0);
}

TEST(TimeTest, ScaledAndRateChangedStepsStayExact) {
    Time t;
    Steps(t, 30);
    t.SetTimeScale(0);
    Steps(t, 30);
    t.SetTimeScale(0.5f);
    Steps(t, 60);
    EXPECT_EQ(t.RealTime(), 4.0);
    EXPECT_EQ(t.GameTime(), 2.0);
    // A new rate goes on from the time reached.
    t.SetTimeScale(1);
    t.SetTargetFrameRate(60);
    Steps(t, 600000);
    EXPECT_EQ(t.RealTime(), 10004.0);
    EXPECT_EQ(t.GameTime(), 10002.0);
    EXPECT_EQ(t.DeltaTime(), 1.0f / 60);
}

}  // namespace
