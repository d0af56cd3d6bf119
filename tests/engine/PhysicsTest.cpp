// Overlap triggers: one report per entry, switching off, scale.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Engine.h"
#include "engine/SphereCollider.h"
#include "support/EngineFixture.h"

using namespace engine;
using skerry_test::EngineFixture;

namespace {

// Sits on the same object as a collider and keeps the name of every object reported to it, in
// order and with repeats, so tests can count entries as well as see who came in.
class Listener : public Component {
public:
    std::vector<std::string> Entered;

protected:
    void OnOverlapEnter(SphereCollider& other) override { Entered.push_back(other.Object().Name()); }
};

class PhysicsTest : public EngineFixture {
protected:
    SphereCollider& Sphere(SceneObject& o, float r, bool trigger) {
        auto& c = o.AddComponent<SphereCollider>();
        c.Radius = r;
        c.IsTrigger = trigger;
        return c;
    }
};

TEST_F(PhysicsTest, TriggerReportsEachEntryOnceAndAgainAfterLeaving) {
    SceneObject& zone = E().CreateObject("zone");
    Sphere(zone, 1.0f, true);
    auto& listener = zone.AddComponent<Listener>();
    SceneObject& troop = E().CreateObject("troop");
    Sphere(troop, 0.25f, false);
    troop.SetPosition({3, 0, 0});
    Step();
    EXPECT_TRUE(listener.Entered.empty());
    troop.SetPosition({1.2f, 0, 0});  // 1.2 <= 1 + 0.25
    // Three frames inside the zone must still give a single report.
    Step(3);
    EXPECT_EQ(listener.Entered, (std::vector<std::string>{"troop"}));
    // At 2 the troop is beyond the reach of 1.25. The Step that follows is needed for the zone to
    // see it gone; without it the move from 1.2 to 0 would be one unbroken stay.
    troop.SetPosition({2, 0, 0});
    Step();
    troop.SetPosition({0, 0, 0});
    Step();
    EXPECT_EQ(listener.Entered.size(), 2u);
}

TEST_F(PhysicsTest, SwitchedOffColliderIsNotSeenAndCountsAsNewWhenBack) {
    SceneObject& zone = E().CreateObject("zone");
    Sphere(zone, 1.0f, true);
    auto& listener = zone.AddComponent<Listener>();
    SceneObject& troop = E().CreateObject("troop");
    auto& c = Sphere(troop, 0.25f, false);
    // Neither object is moved in this test, so only the switching decides whether they meet.
    c.SetEnabled(false);
    Step();
    EXPECT_TRUE(listener.Entered.empty());
    c.SetEnabled(true);
    Step();
    EXPECT_EQ(listener.Entered.size(), 1u);
    troop.SetActive(false);
    // This frame with the troop off ends the overlap. Coming back then counts as a second entry,
    // although nothing has moved.
    Step();
    troop.SetActive(true);
    Step();
    EXPECT_EQ(listener.Entered.size(), 2u);
}

TEST_F(PhysicsTest, NonTriggersReportNothingAndScaleGrowsTheSphere) {
    SceneObject& a = E().CreateObject("a");
    Sphere(a, 0.5f, false);
    auto& la = a.AddComponent<Listener>();
    SceneObject& b = E().CreateObject("b");
    Sphere(b, 0.5f, true);
    auto& lb = b.AddComponent<Listener>();
    b.SetPosition({1.5f, 0, 0});
    // The radii add up to 0.5 + 0.5 = 1, short of the distance of 1.5.
    Step();
    EXPECT_TRUE(lb.Entered.empty());
    b.SetLocalScale({2, 2, 2});  // radius 1 now reaches
    // The scaled radius is 0.5 * 2 = 1, and 1 + 0.5 equals the distance of 1.5 exactly: spheres
    // that just touch count as overlapping.
    Step();
    EXPECT_EQ(lb.Entered, (std::vector<std::string>{"a"}));
    EXPECT_TRUE(la.Entered.empty());
}

}  // namespace
