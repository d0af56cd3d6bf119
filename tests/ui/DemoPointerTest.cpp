// The pretend finger's drag cycle: one press on the start point, the carry to the end point, the rest.
#include "ui/DemoPointer.h"

#include <gtest/gtest.h>

#include <cmath>

using engine::Vec2;
using skerry::DemoPointer;
using skerry::PointerSample;

namespace {

float Distance(Vec2 a, Vec2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

TEST(DemoPointerTest, EachCyclePressesOnceOnTheStartCarriesToTheEndAndRestsThere) {
    DemoPointer demo;
    const Vec2 from{100, 800};
    const Vec2 to{300, 400};
    // The finger stays on the start point through both the wait and the hold. The carry then
    // covers frames travelStart to travelEnd - 1, and the rest fills what remains of the cycle.
    const int travelStart = DemoPointer::k_WaitFrames + DemoPointer::k_HoldFrames;
    const int travelEnd = travelStart + DemoPointer::k_TravelFrames;
    // One pointer runs through three cycles without a Restart, so the wrap from the last frame
    // back to 0 is checked too.
    for (int cycle = 0; cycle < 3; ++cycle) {
        int presses = 0;
        // Starts at the full distance, about 447 here, so even the first carry frame must bring
        // the finger closer.
        float lastToEnd = Distance(from, to);
        for (int f = 0; f < DemoPointer::k_CycleFrames; ++f) {
            PointerSample s = demo.Step(from, to);
            // CycleFrame gives the frame that Step has just played, so it reads 0 after the first
            // call.
            ASSERT_EQ(demo.CycleFrame(), f);
            presses += s.PressedThisFrame;
            if (s.PressedThisFrame) {
                EXPECT_EQ(f, DemoPointer::k_PressFrame);
                EXPECT_EQ(s.Position, from) << "the press is on the piece";
            }
            const float toEnd = Distance(s.Position, to);
            if (f < travelStart) {
                EXPECT_EQ(s.Position, from) << "frame " << f;
            } else if (f < travelEnd) {
                EXPECT_LT(toEnd, lastToEnd) << "always closer, frame " << f;
                // On the straight line between the two.
                EXPECT_NEAR(Distance(from, s.Position) + toEnd, Distance(from, to), 1e-3f) << "frame " << f;
            } else {
                EXPECT_EQ(s.Position, to) << "frame " << f;
            }
            lastToEnd = toEnd;
        }
        // The checks inside the loop run only when a press happens; this count also catches a
        // cycle with none.
        EXPECT_EQ(presses, 1) << "cycle " << cycle;
    }
}

TEST(DemoPointerTest, TheCarryPicksUpSpeedAndSettles) {
    DemoPointer demo;
    const Vec2 from{0, 0};
    const Vec2 to{0, 300};
    const int travelStart = DemoPointer::k_WaitFrames + DemoPointer::k_HoldFrames;
    for (int f = 0; f < travelStart; ++f) demo.Step(from, to);
    float last = 0;
    float firstStep = 0;
    float fastest = 0;
    float lastStep = 0;
    for (int f = 0; f < DemoPointer::k_TravelFrames; ++f) {
        float y = demo.Step(from, to).Position.y;
        float step = y - last;
        if (f == 0) firstStep = step;
        // The steps add up to 300. At a steady speed they would all be equal, and the two checks
        // against a third of the fastest would fail.
        fastest = std::max(fastest, step);
        lastStep = step;
        last = y;
    }
    EXPECT_NEAR(last, 300, 1e-3f) << "arrives on the last frame of the carry";
    EXPECT_LT(firstStep, fastest / 3);
    EXPECT_LT(lastStep, fastest / 3);
}

TEST(DemoPointerTest, ItKeepsUpWithMovingPointsAndRestartsOnTheStart) {
    DemoPointer demo;
    const int travelStart = DemoPointer::k_WaitFrames + DemoPointer::k_HoldFrames;
    // Half the carry has been played, so the next Step falls inside it. Both new points have x =
    // 50, which fixes x exactly, while y must lie strictly between the ends.
    for (int f = 0; f < travelStart + DemoPointer::k_TravelFrames / 2; ++f) demo.Step({0, 0}, {0, 100});
    // The shop slides: both points move; the finger is where the drag is along the new line.
    PointerSample s = demo.Step({50, 0}, {50, 100});
    EXPECT_FLOAT_EQ(s.Position.x, 50);
    EXPECT_GT(s.Position.y, 0);
    EXPECT_LT(s.Position.y, 100);

    // Called in mid-carry: the next Step must play frame 0 on the new start point, before the
    // press is due.
    demo.Restart();
    s = demo.Step({10, 20}, {50, 100});
    EXPECT_EQ(demo.CycleFrame(), 0);
    EXPECT_EQ(s.Position, (Vec2{10, 20}));
    EXPECT_FALSE(s.PressedThisFrame);
}

}  // namespace
