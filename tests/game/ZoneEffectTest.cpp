// Zones on the real game scene: each troop once, only troops count, a pooled troop is remembered, draws
// clear the listed zones.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/SceneObject.h"
#include "engine/SphereCollider.h"
#include "game/ZoneEffect.h"
#include "managers/AgentManager.h"
#include "managers/GameManager.h"
#include "support/FightHarness.h"

using namespace engine;
using namespace skerry;
using skerry_test::FightHarness;

namespace {

struct Reports {
    std::vector<int> troops;
    std::vector<const ZoneEffect*> zones;
};

// A zone from the game's own template at `at`, listed like the game's; with `reports` it gets a
// handler that writes down every report.
ZoneEffect& MakeZone(FightHarness& h, Vec3 at, Reports* reports) {
    GameManager& gm = *GameManager::s_Instance;
    SceneObject& o = h.E().Instantiate(*gm.ZoneEffectTemplate, at);
    ZoneEffect& zone = *o.GetComponent<ZoneEffect>();
    if (reports)
        zone.OnEntityEnter = [reports](Agent& troop, ZoneEffect& z) {
            reports->troops.push_back(troop.Object().Id());
            reports->zones.push_back(&z);
        };
    gm.ZoneEffectList.emplace_back(&zone);
    return zone;
}

bool Overlaps(const ZoneEffect& zone, const Agent& troop) {
    const SphereCollider* trigger = zone.Object().GetComponent<SphereCollider>();
    const SphereCollider* body = troop._collider.Get();
    float reach = trigger->WorldRadius() + body->WorldRadius();
    return (trigger->WorldCenter() - body->WorldCenter()).SqrMagnitude() <= reach * reach;
}

// Walks `troop` to `to` over the mesh (at most 4 s) and counts the frames on which it came into `zone`.
int WalkThrough(FightHarness& h, Agent& troop, Vec3 to, const ZoneEffect& zone) {
    troop.SetDestination(to, false, true);
    int entries = 0;
    bool inside = Overlaps(zone, troop);
    for (int frame = 0; frame < 120; ++frame) {
        h.Step();
        bool now = Overlaps(zone, troop);
        entries += now && !inside;
        inside = now;
        if ((troop.Object().Position() - to).Magnitude() < 0.15f) break;
    }
    EXPECT_LT((troop.Object().Position() - to).Magnitude(), 0.15f) << "the troop did not get there";
    return entries;
}

TEST(ZoneEffectTest, ATroopWalkingInOutAndInAgainIsReportedOnce) {
    FightHarness h;
    Agent* troop = h.Add(AgentType::PlayerMelee1, true, {-2, 0, 0});
    h.StepSeconds(0.5);
    Reports reports;
    ZoneEffect& zone = MakeZone(h, {0, 0, 0}, &reports);
    int entries = WalkThrough(h, *troop, {2, 0, 0}, zone);
    entries += WalkThrough(h, *troop, {-2, 0, 0}, zone);
    entries += WalkThrough(h, *troop, {2, 0, 0}, zone);
    ASSERT_EQ(entries, 3) << "the walk must cross the zone three times";

    EXPECT_EQ(reports.troops, std::vector<int>{troop->Object().Id()});
    EXPECT_EQ(reports.zones, std::vector<const ZoneEffect*>{&zone});
    EXPECT_EQ(zone.EntitiesIDs, std::vector<int32_t>{troop->Object().Id()});
    ASSERT_EQ(h.CountEvents("zone"), 1);
    for (auto& e : h.E().GetReport().Events())
        if (e["kind"] == "zone") {
            EXPECT_EQ(e["zone"], zone.Object().Id());
            EXPECT_EQ(e["id"], troop->Object().Id());
        }
}

// A shot, or a troop's child with a collider of its own, is no troop; the troop itself still counts.
TEST(ZoneEffectTest, ACollidersObjectWithoutAnAgentIsIgnored) {
    FightHarness h;
    Agent* troop = h.Add(AgentType::PlayerMelee1, true, {1.5f, 0, 0});
    h.StepSeconds(0.5);
    Reports reports;
    ZoneEffect& zone = MakeZone(h, {0, 0, 0}, &reports);

    SceneObject& shot = h.E().CreateObject("Shot");
    shot.AddComponent<SphereCollider>().Radius = 0.1f;
    SceneObject& child = troop->Object().CreateChild("Hitbox");
    child.AddComponent<SphereCollider>().Radius = 0.5f;
    child.SetPosition({0, 0, 0});
    h.Step(3);
    ASSERT_TRUE(zone.Object().GetComponent<SphereCollider>()->IsActiveAndEnabled());
    ASSERT_FALSE(Overlaps(zone, *troop));
    EXPECT_TRUE(reports.troops.empty());
    EXPECT_TRUE(zone.EntitiesIDs.empty());
    EXPECT_EQ(h.CountEvents("zone"), 0);

    WalkThrough(h, *troop, {0, 0, 0}, zone);
    EXPECT_EQ(reports.troops, std::vector<int>{troop->Object().Id()});
    EXPECT_EQ(zone.EntitiesIDs, std::vector<int32_t>{troop->Object().Id()});
}

TEST(ZoneEffectTest, ATroopBackFromThePoolIsNotReportedAgain) {
    FightHarness h;
    h.Add(AgentType::PlayerMelee1, true, {-2, 0, -3});  // keeps the squad alive
    Agent* troop = h.Add(AgentType::PlayerMelee1, true, {0, 0, 0});
    Reports reports;
    ZoneEffect& zone = MakeZone(h, {0, 0, 0}, &reports);
    h.Step(2);
    ASSERT_EQ(reports.troops, std::vector<int>{troop->Object().Id()});
    int id = troop->Object().Id();

    troop->Die();
    h.StepSeconds(0.7);  // deactivated after 0.5 s and delisted
    ASSERT_FALSE(troop->Object().ActiveSelf());
    h.HandOutNext(troop);
    AgentManager& m = *AgentManager::s_Instance;
    Agent* again = m.Spawn(*AgentData::Find(AgentType::PlayerRange1), true, {0, 0, 0}, true, true, false);
    ASSERT_EQ(again, troop);
    ASSERT_EQ(again->Object().Id(), id);
    // A troop new to the zone, coming in beside it, shows the zone still reports.
    Agent* other = m.Spawn(*AgentData::Find(AgentType::PlayerMelee1), true, {0, 0, 0}, true, true, false);
    ASSERT_NE(other, troop);
    h.StepSeconds(0.5);
    ASSERT_TRUE(Overlaps(zone, *again));

    EXPECT_EQ(reports.troops, (std::vector<int>{id, other->Object().Id()}));
    EXPECT_EQ(zone.EntitiesIDs, (std::vector<int32_t>{id, other->Object().Id()}));
    EXPECT_EQ(h.CountEvents("zone"), 2);
}

TEST(ZoneEffectTest, AZoneWithoutAHandlerRecordsAndLogsTheTroop) {
    FightHarness h;
    Agent* troop = h.Add(AgentType::PlayerMelee1, true, {1, 0, 1});
    ZoneEffect& zone = MakeZone(h, {1, 0, 1}, nullptr);
    h.Step(2);
    EXPECT_EQ(zone.EntitiesIDs, std::vector<int32_t>{troop->Object().Id()});
    EXPECT_EQ(h.CountEvents("zone"), 1);
}

TEST(ZoneEffectTest, ADrawDestroysTheListedZonesAndEmptiesTheList) {
    FightHarness h;
    GameManager& gm = *GameManager::s_Instance;
    Ref<ZoneEffect> listed[] = {&MakeZone(h, {-1, 0, 0}, nullptr), &MakeZone(h, {1, 0, 0}, nullptr)};
    // Made from the same template but never listed: a draw leaves it alone.
    Ref<ZoneEffect> unlisted = h.E().Instantiate(*gm.ZoneEffectTemplate).GetComponent<ZoneEffect>();
    listed[1]->Object().Destroy();  // a zone gone before the draw is simply skipped
    h.Step();
    gm.Draw();
    EXPECT_TRUE(gm.ZoneEffectList.empty());
    h.Step();
    EXPECT_FALSE(listed[0]);
    EXPECT_FALSE(listed[1]);
    EXPECT_TRUE(unlisted);

    // A draw with nothing to draw still clears the zones.
    gm._draws.clear();
    Ref<ZoneEffect> late = &MakeZone(h, {0, 0, 2}, nullptr);
    gm.Draw();
    h.Step();
    EXPECT_FALSE(late);
    EXPECT_TRUE(gm.ZoneEffectList.empty());
}

}  // namespace
