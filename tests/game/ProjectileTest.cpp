// Shots on the real game scene: landing and damage, missed targets, frozen flights outside combat, the
// arrows' bulge and the bolts' straight line, facing, the fire explosion and the pool handing shots out.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/Projectile.h"
#include "managers/AgentManager.h"
#include "managers/GameManager.h"
#include "managers/ProjectileManager.h"
#include "support/FightHarness.h"

using namespace engine;
using namespace skerry;
using skerry_test::FightHarness;

namespace {

ProjectileManager& Shots() {
    return *ProjectileManager::s_Instance;
}

// A troop that stands still where it is put: unlisted, so no one updates it, but targetable once scaled in.
Agent* Still(AgentType type, bool isPlayer, Vec3 pos) {
    return AgentManager::s_Instance->Spawn(*AgentData::Find(type), isPlayer, pos, false, false, false);
}

// What a troop of `type` shoots, as its set-up builds it.
ProjectileInfo ShotOf(AgentType type) {
    const AgentData& d = *AgentData::Find(type);
    const ProjectileSettings& s = *d.ProjectileSettings;
    return {s.Type, d.Attack, d.Area, s.Speed, s.Height, s.Scale, s.LifeTime};
}

// A fight kept going by two listed troops far to the left, walking up and down out of the shots' way.
void KeepFighting(FightHarness& h) {
    h.Add(AgentType::PlayerMelee2, true, {-2.5f, 0, -4});
    h.Add(AgentType::EnemyMelee2, false, {-2.5f, 0, 4});
}

int CountFx(FightHarness& h, const std::string& name) {
    int n = 0;
    for (auto& e : h.E().GetReport().Events()) n += e["kind"] == "fx" && e["name"] == name;
    return n;
}

bool InFlight(const Projectile* p) {
    for (auto& r : Shots().Projectiles)
        if (r.Get() == p) return true;
    return false;
}

TEST(ProjectileTest, AShotLandsByItsLifeTimeAndDealsItsAttackOnce) {
    struct Case {
        const char* name;
        AgentType shooter;
        bool isPlayer;
        AgentType target;
        Vec3 from, to;
        int explosions;
    };
    using T = AgentType;
    const Case cases[] = {
        {"magic across", T::EnemyRange1, false, T::PlayerMelee2, {-0.6f, 0, 0}, {0.6f, 0, 0}, 1},
        {"arrow across", T::PlayerRange1, true, T::EnemyMelee2, {-0.75f, 0, 0}, {0.75f, 0, 0}, 0},
        // The bulge runs against the travel here, so the path reaches its target only at its very end.
        {"arrow down", T::PlayerRange2, true, T::EnemyMelee2, {0, 0, 0.75f}, {0, 0, -0.75f}, 0},
        {"arrow up", T::PlayerRange1, true, T::EnemyMelee2, {0, 0, -0.75f}, {0, 0, 0.75f}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FightHarness h;
        KeepFighting(h);
        Agent* target = Still(c.target, !c.isPlayer, c.to);
        h.StartFight();
        ProjectileInfo info = ShotOf(c.shooter);
        int health = target->Health;
        Projectile* p = Shots().Spawn(info, c.isPlayer, c.from, target);
        ASSERT_NE(p, nullptr);
        h.Step(29);
        if (p->IsActive) {
            EXPECT_EQ(target->Health, health);
        }
        h.Step(1);  // 30 frames: one second, the LifeTime
        EXPECT_FALSE(p->IsActive);
        EXPECT_FALSE(p->Object().ActiveSelf());
        EXPECT_FALSE(InFlight(p));
        EXPECT_EQ(target->Health, health - info.Attack);
        EXPECT_EQ(h.CountEvents("hit"), 1);
        EXPECT_EQ(CountFx(h, "FireExplosionFX"), c.explosions);
        h.StepSeconds(1);
        EXPECT_EQ(target->Health, health - info.Attack);
    }
}

TEST(ProjectileTest, ATargetThatDiesInFlightIsMissedAndTheBoltBurstsWhereItLastStood) {
    FightHarness h;
    KeepFighting(h);
    Agent* target = Still(AgentType::PlayerMelee1, true, {0.6f, 0, 0.3f});
    Agent* bystander = Still(AgentType::PlayerMelee2, true, {0.6f, 0, 0.3f});  // on the very spot
    h.StartFight();
    Projectile* p = Shots().Spawn(ShotOf(AgentType::EnemyRange2), false, {-0.6f, 0, 0}, target);
    h.Step(10);
    target->TakeDamage(1000);
    h.StepSeconds(1.5);
    EXPECT_FALSE(p->IsActive);
    EXPECT_EQ(bystander->Health, 50);
    EXPECT_EQ(h.CountEvents("hit"), 0);
    ASSERT_EQ(CountFx(h, "FireExplosionFX"), 1);
    // It ends on reaching the last known spot, which is within hitting distance of it.
    for (auto& e : h.E().GetReport().Events())
        if (e["kind"] == "fx" && e["name"] == "FireExplosionFX") {
            Vec3 at{e["pos"][0].get<float>(), e["pos"][1].get<float>(), e["pos"][2].get<float>()};
            EXPECT_LT(Vec3::Distance(at, {0.6f, 0, 0.3f}), Projectile::k_HitDistance);
        }
}

// A pooled troop that died and was handed out again is a new troop, even where the old one stood.
TEST(ProjectileTest, ATargetBackFromThePoolIsAnotherTroopAndIsNotHit) {
    FightHarness h;
    KeepFighting(h);
    Agent* target = Still(AgentType::EnemyMelee1, false, {0.6f, 0, 0});
    h.StartFight();
    ProjectileInfo info = ShotOf(AgentType::PlayerRange1);
    info.LifeTime = 2;  // long enough to outlast the death animation and a new scale-in
    Projectile* p = Shots().Spawn(info, true, {-0.6f, 0, 0}, target);
    h.Step();
    target->TakeDamage(1000);
    h.StepSeconds(0.6);
    ASSERT_FALSE(target->Object().ActiveSelf());
    h.HandOutNext(target);
    Agent* again = Still(AgentType::EnemyMelee2, false, {0.6f, 0, 0});
    ASSERT_EQ(again, target);
    h.StepSeconds(0.4);
    ASSERT_TRUE(again->IsTargeteable);
    h.StepSeconds(1.2);
    EXPECT_FALSE(p->IsActive);
    EXPECT_EQ(again->Health, 36);
    EXPECT_EQ(h.CountEvents("hit"), 0);
}

TEST(ProjectileTest, OutsideCombatAShotNeitherMovesNorAges) {
    for (GameState paused : {GameState::Explore, GameState::GameOver}) {
        SCOPED_TRACE(ToString(paused));
        FightHarness h;
        KeepFighting(h);
        Agent* target = Still(AgentType::EnemyMelee2, false, {0, 0, -0.75f});
        h.StartFight();
        Projectile* p = Shots().Spawn(ShotOf(AgentType::PlayerRange1), true, {0, 0, 0.75f}, target);
        h.Step(10);
        Vec3 pos = p->Object().Position();
        float age = p->Lifetime();
        GameManager::SetGameState(paused);
        h.Step(45);
        EXPECT_TRUE(p->IsActive);
        EXPECT_TRUE(InFlight(p));
        EXPECT_EQ(p->Lifetime(), age);
        EXPECT_EQ(p->Object().Position(), pos);
        GameManager::SetGameState(GameState::Combat);
        h.Step(19);
        EXPECT_TRUE(p->IsActive);
        h.Step(1);  // the rest of its second, counted in combat only
        EXPECT_FALSE(p->IsActive);
        EXPECT_EQ(h.CountEvents("hit"), 1);
    }
}

TEST(ProjectileTest, ArrowsBulgeUpOrDownTheScreenByTheirHeightBoltsFlyStraightAndShotsFaceTheirWay) {
    struct Case {
        const char* name;
        ProjectileType type;
        float height;
        bool isPlayer;
        float bulge;  // signed z offset at mid-flight
    };
    const Case cases[] = {
        {"player arrow", ProjectileType::Arrow, 1.5f, true, 1.5f},
        {"enemy arrow", ProjectileType::Arrow, 1.5f, false, -1.5f},
        {"magic bolt", ProjectileType::Magic, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FightHarness h;
        KeepFighting(h);
        Agent* target = Still(AgentType::EnemyMelee2, !c.isPlayer, {0.9f, 0, 0});
        h.StartFight();
        ProjectileInfo info{c.type, 5, 0, 4, c.height, 0.15f, 1};
        Projectile* p = Shots().Spawn(info, c.isPlayer, {-0.9f, 0, 0}, target);
        Vec3 last = p->Object().Position();
        float extreme = 0;
        int frames = 0;
        while (p->IsActive && frames < 40) {
            h.Step();
            ++frames;
            Vec3 now = p->Object().Position();
            if (std::fabs(now.z) > std::fabs(extreme)) extreme = now.z;
            Vec3 step = now - last;
            if (p->IsActive && step.SqrMagnitude() > 1e-6f) {
                Vec3 forward = p->Object().Rotation().Rotate({0, 0, 1});
                EXPECT_GT(Vec3::Dot(forward, step / step.Magnitude()), 0.999f) << "frame " << frames;
            }
            last = now;
        }
        EXPECT_NEAR(extreme, c.bulge, 1e-3);
    }
}

TEST(ProjectileTest, FinishedShotsGoBackToThePoolAndAreHandedOutAgain) {
    FightHarness h;
    KeepFighting(h);
    PoolProjectile& pool = *Shots().Pool;
    ASSERT_EQ(pool.poolObjects.size(), 30u);
    for (size_t i = 0; i < pool.poolObjects.size(); ++i) {
        EXPECT_EQ(pool.poolObjects[i]->Object().Name(), "Object[" + std::to_string(i) + "]");
        EXPECT_FALSE(pool.poolObjects[i]->Object().ActiveSelf());
    }
    Agent* target = Still(AgentType::EnemyMelee2, false, {0.6f, 0, 0});
    h.StartFight();
    ProjectileInfo info = ShotOf(AgentType::PlayerRange1);
    Projectile* a = Shots().Spawn(info, true, {-0.6f, 0, 0}, target);
    Projectile* b = Shots().Spawn(info, true, {-0.6f, 0, 0.2f}, target);
    ASSERT_NE(a, b);
    ASSERT_EQ(Shots().Projectiles.size(), 2u);
    EXPECT_EQ(Shots().Projectiles[0].Get(), a);
    EXPECT_EQ(Shots().Projectiles[1].Get(), b);
    h.StepSeconds(1.1);
    EXPECT_TRUE(Shots().Projectiles.empty());
    EXPECT_EQ(Shots().Spawn(info, true, {-0.6f, 0, 0}, target), a);
    EXPECT_EQ(pool.poolObjects.size(), 30u);
}

// The troops' own attacks launch through the game scene's manager; each shot costs its target the
// shooter's Attack when it lands.
TEST(ProjectileTest, RangedTroopsShootEachOtherInARealFight) {
    FightHarness h;
    Agent* archer = h.Add(AgentType::PlayerRange1, true, {0, 0, 0});
    Agent* mage = h.Add(AgentType::EnemyRange1, false, {0, 0, 1.1f});
    h.StartFight();
    // Both strike 0.5 s after standing in reach, and the next strikes come a second later.
    h.StepSeconds(1.45);
    std::vector<std::string> shots;
    for (auto& e : h.E().GetReport().Events())
        if (e["kind"] == "shot") shots.push_back(e["type"].get<std::string>() + (e["isPlayer"] ? "+" : "-"));
    ASSERT_GE(shots.size(), 2u);
    EXPECT_NE(std::find(shots.begin(), shots.end(), "Arrow+"), shots.end());
    EXPECT_NE(std::find(shots.begin(), shots.end(), "Magic-"), shots.end());
    EXPECT_EQ(archer->Health, 15 - 12);
    EXPECT_EQ(mage->Health, 12 - 8);
    EXPECT_EQ(CountFx(h, "FireExplosionFX"), 1);
}

}  // namespace
