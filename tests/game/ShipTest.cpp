// The ship's timeline: in to the dock, completion once, away, and to an exit berth.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "game/Ship.h"
#include "support/EngineFixture.h"

using namespace engine;
using skerry::Ship;
using skerry_test::EngineFixture;

namespace {

class ShipTest : public EngineFixture {
protected:
    Ship& MakeShip() { return E().CreateObject("Ship").AddComponent<Ship>(); }
    static void ExpectAt(const Ship& s, Vec3 p) {
        Vec3 at = s.Object().Position();
        EXPECT_NEAR(at.x, p.x, 1e-4);
        EXPECT_NEAR(at.y, p.y, 1e-4);
        EXPECT_NEAR(at.z, p.z, 1e-4);
    }
};

TEST_F(ShipTest, InitDocksAfterTwoSecondsCallsBackOnceAndLeaves) {
    Ship& ship = MakeShip();
    int completions = 0;
    double completedAt = -1;
    ship.Init({0, 0, -3.5f}, {}, [&] {
        ++completions;
        completedAt = E().GetTime().RealTime();
    });
    ExpectAt(ship, {-10, 0, -4.6f});
    StepSeconds(1.9);
    EXPECT_EQ(completions, 0);
    EXPECT_LT(ship.Object().Position().x, 0);
    StepSeconds(0.1);
    EXPECT_EQ(completions, 1);
    EXPECT_NEAR(completedAt, 2.0, 1e-6);
    ExpectAt(ship, {0, 0, -4.6f});
    StepSeconds(1.4);  // 3.4 s: still at the dock; it leaves at 3.5 s
    ExpectAt(ship, {0, 0, -4.6f});
    StepSeconds(1.1);
    EXPECT_GT(ship.Object().Position().x, 0);
    StepSeconds(1.0);  // 5.5 s: gone round to the top lane
    ExpectAt(ship, {-10, 0, 6.5f});
    StepSeconds(3.0);
    EXPECT_EQ(completions, 1);
}

TEST_F(ShipTest, SetExitSailsToTheBerthOfThatSide) {
    for (bool right : {true, false}) {
        Ship& ship = MakeShip();
        ship.SetExit(right);
        ExpectAt(ship, {-10, 0, 6.5f});
        StepSeconds(1.0);
        ExpectAt(ship, {right ? 2.0f : -2.0f, 0, 6.5f});
    }
}

TEST_F(ShipTest, SetExitDuringTheStartDepartureWinsAndStaysAtTheBerth) {
    // At the dock before the departure starts (2–3.5 s), and while it is under way (3.5–5.5 s).
    for (double at : {2.5, 3.6, 5.3}) {
        for (bool right : {true, false}) {
            Ship& ship = MakeShip();
            ship.Init({0, 0, -3.5f}, {}, nullptr);
            StepSeconds(at);
            ship.SetExit(right);
            StepSeconds(1.0);
            Vec3 berth{right ? 2.0f : -2.0f, 0, 6.5f};
            SCOPED_TRACE(testing::Message() << "exit set at " << at << " s, right " << right);
            ExpectAt(ship, berth);
            StepSeconds(4.0);  // well past the departure's end at 5.5 s
            ExpectAt(ship, berth);
        }
    }
}

}  // namespace
