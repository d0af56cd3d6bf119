// Shots on the real game scene: landing and damage, missed, lost and moving targets, shots with no
// target, frozen flights outside combat, the arrows' bulge and the bolts' straight line, facing, the
// dress of each type, the fire explosion and the pool handing shots out.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/Projectile.h"
#include "managers/AgentManager.h"
#include "managers/GameManager.h"
#include "managers/ProjectileManager.h"
#include "support/FightHarness.h"
#include "support/GameStateSeam.h"

using namespace engine;
using namespace skerry;
using skerry_test::FightHarness;

namespace {

ProjectileManager& Shots() {
    return *ProjectileManager::s_Instance;
}

// A troop that stands still exactly where it is put (without the set-up's jitter): unlisted, so no one
// updates it, but targetable once scaled in.
Agent* Still(AgentType type, bool isPlayer, Vec3 pos) {
    Agent* a = AgentManager::s_Instance->Spawn(*AgentData::Find(type), isPlayer, pos, false, false, false);
    a->Object().SetPosition(pos);
    return a;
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

// Where the last effect of that name was played.
Vec3 LastFx(FightHarness& h, const std::string& name) {
    Vec3 at;
    for (auto& e : h.E().GetReport().Events())
        if (e["kind"] == "fx" && e["name"] == name)
            at = {e["pos"][0].get<float>(), e["pos"][1].get<float>(), e["pos"][2].get<float>()};
    return at;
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
        // The frames (of 30 in its second) in which the shot may land.
        int earliest, latest;
        int explosions;
    };
    using T = AgentType;
    const Case cases[] = {
        // A straight bolt is within reach for the last sixth of its flight and lands on entering it.
        {"magic across", T::EnemyRange1, false, T::PlayerMelee2, {-0.6f, 0, 0}, {0.65f, 0, 0}, 26, 26, 1},
        // The bulge keeps an arrow out of reach until about the last thirtieth.
        {"arrow across", T::PlayerRange1, true, T::EnemyMelee2, {-0.75f, 0, 0}, {0.75f, 0, 0}, 29, 30, 0},
        // The bulge runs against the travel here, so the path reaches its target only at its very end.
        {"arrow down", T::PlayerRange2, true, T::EnemyMelee2, {0, 0, 0.75f}, {0, 0, -0.75f}, 30, 30, 0},
        // Here it runs with the travel and carries the arrow through its target early, a quarter of the way.
        {"arrow up", T::PlayerRange1, true, T::EnemyMelee2, {0, 0, -0.75f}, {0, 0, 0.75f}, 7, 7, 0},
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
        int landed = 0;
        // 30 frames are one second, the LifeTime; one more shows nothing is left of it.
        for (int frame = 1; frame <= 31; ++frame) {
            h.Step();
            // Untouched while it flies, its Attack off the frame it lands.
            EXPECT_EQ(target->Health, p->IsActive ? health : health - info.Attack) << "frame " << frame;
            if (!p->IsActive && landed == 0) landed = frame;
        }
        EXPECT_GE(landed, c.earliest);
        EXPECT_LE(landed, c.latest);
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
        skerry_test::GameStateSeam::Set(paused);
        h.Step(45);
        EXPECT_TRUE(p->IsActive);
        EXPECT_TRUE(InFlight(p));
        EXPECT_EQ(p->Lifetime(), age);
        EXPECT_EQ(p->Object().Position(), pos);
        skerry_test::GameStateSeam::Set(GameState::Combat);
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

// One pooled shot handed out again and again: each launch dresses it for its own type, and each end
// gives it back, a bolt bursting where it stops and an arrow ending quietly.
TEST(ProjectileTest, EachLaunchDressesTheShotForItsTypeAndDieGivesItBack) {
    struct Case {
        ProjectileType type;
        float scale;
        const char* sprite;
        Rgba trail;
        int explosions;  // so far
    };
    const Case cases[] = {
        {ProjectileType::Magic, 0.2f, "magic_bolt", {1, 0, 0, 1}, 1},
        {ProjectileType::Arrow, 0.15f, "arrow", {1, 1, 1, 1}, 1},
        {ProjectileType::Magic, 0.25f, "magic_bolt", {1, 0, 0, 1}, 2},
    };
    FightHarness h;
    KeepFighting(h);
    Agent* target = Still(AgentType::EnemyMelee2, false, {0.9f, 0, 0});
    h.StartFight();
    Projectile* first = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sprite);
        ProjectileInfo info{c.type, 5, 0, 4, 1.5f, c.scale, 1};
        const Vec3 from{-0.9f, 0, 0.1f};
        Projectile* p = Shots().Spawn(info, true, from, target);
        ASSERT_NE(p, nullptr);
        if (!first) first = p;
        EXPECT_EQ(p, first);
        EXPECT_TRUE(p->IsActive);
        EXPECT_TRUE(p->Object().ActiveSelf());
        EXPECT_TRUE(InFlight(p));
        EXPECT_EQ(p->Object().Position(), from);
        EXPECT_EQ(p->Lifetime(), 0.0f);
        EXPECT_EQ(p->Target(), target);
        ASSERT_TRUE(p->Skin->GetSprite());
        EXPECT_EQ(p->Skin->GetSprite()->Name(), c.sprite);
        EXPECT_EQ(p->Skin->Object().LocalScale(), (Vec3{c.scale, c.scale, c.scale}));
        EXPECT_EQ(p->Trail->Color, c.trail);
        h.Step(5);
        Vec3 at = p->Object().Position();
        p->Die();
        EXPECT_FALSE(p->IsActive);
        EXPECT_FALSE(p->Object().ActiveSelf());
        EXPECT_FALSE(InFlight(p));
        ASSERT_EQ(CountFx(h, "FireExplosionFX"), c.explosions);
        if (c.type == ProjectileType::Magic) {
            EXPECT_LT(Vec3::Distance(LastFx(h, "FireExplosionFX"), at), 1e-4f);
        }
    }
    EXPECT_EQ(h.CountEvents("hit"), 0);
}

TEST(ProjectileTest, AShotWithNoTargetEndsOnceItsPathStaysInReachOfItsLaunchAndHurtsNoOne) {
    struct Case {
        const char* name;
        ProjectileType type;
        float height;
        int endFrame;  // of combat
        int explosions;
    };
    const Case cases[] = {
        // The first step's bulge (under 0.2) keeps it in reach of the point it aims at: its own.
        {"arrow", ProjectileType::Arrow, 1.5f, 1, 0},
        {"bolt", ProjectileType::Magic, 0, 1, 1},
        // A bulge of 3 carries it out of reach until its second runs out.
        {"high arrow", ProjectileType::Arrow, 3, 30, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FightHarness h;
        KeepFighting(h);
        const Vec3 from{0.3f, 0, -0.5f};
        Agent* bystander = Still(AgentType::EnemyMelee2, false, from);  // an enemy on the launch point
        ProjectileInfo info{c.type, 5, 0, 4, c.height, 0.15f, 1};
        Projectile* p = Shots().Spawn(info, true, from, nullptr);
        h.Step(9);  // not yet in combat: it waits where it is
        EXPECT_TRUE(p->IsActive);
        EXPECT_EQ(p->Lifetime(), 0.0f);
        int health = bystander->Health;
        skerry_test::GameStateSeam::Set(GameState::Combat);
        int ended = 0;
        for (int frame = 1; frame <= 31 && ended == 0; ++frame) {
            h.Step();
            if (!p->IsActive) ended = frame;
        }
        EXPECT_EQ(ended, c.endFrame);
        EXPECT_FALSE(InFlight(p));
        EXPECT_LT(Vec3::Distance(p->Object().Position(), from), Projectile::k_HitDistance);
        EXPECT_EQ(bystander->Health, health);
        EXPECT_EQ(h.CountEvents("hit"), 0);
        EXPECT_EQ(CountFx(h, "FireExplosionFX"), c.explosions);
    }
}

// Besides dying, a target stops being one by leaving targeting, changing sides or leaving play.
TEST(ProjectileTest, ATargetThatStopsBeingValidIsNoLongerFollowedNorHit) {
    struct Case {
        const char* name;
        void (*invalidate)(Agent&);
    };
    const Case cases[] = {
        {"untargetable", [](Agent& a) { a.IsTargeteable = false; }},
        {"on the shooter's side", [](Agent& a) { a.IsPlayer = false; }},
        {"out of play", [](Agent& a) { a.IsActive = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FightHarness h;
        KeepFighting(h);
        const Vec3 spot{0.6f, 0, 0.3f};
        Agent* target = Still(AgentType::PlayerMelee1, true, spot);
        h.StartFight();
        Projectile* p = Shots().Spawn(ShotOf(AgentType::EnemyRange2), false, {-0.6f, 0, 0}, target);
        h.Step(10);
        c.invalidate(*target);
        target->Object().SetPosition(spot + Vec3{0, 0, 0.6f});
        int health = target->Health;
        for (int frame = 0; frame < 31 && p->IsActive; ++frame) h.Step();
        EXPECT_FALSE(p->IsActive);
        EXPECT_EQ(target->Health, health);
        EXPECT_EQ(h.CountEvents("hit"), 0);
        // It ends at the last spot it knew, and bursts there.
        EXPECT_LT(Vec3::Distance(p->Object().Position(), spot), Projectile::k_HitDistance);
        ASSERT_EQ(CountFx(h, "FireExplosionFX"), 1);
        EXPECT_LT(Vec3::Distance(LastFx(h, "FireExplosionFX"), spot), Projectile::k_HitDistance);
    }
}

TEST(ProjectileTest, AShotFollowsATargetThatMovesAndLandsOnIt) {
    for (bool isPlayer : {true, false}) {
        SCOPED_TRACE(isPlayer ? "player arrow" : "enemy bolt");
        FightHarness h;
        KeepFighting(h);
        Agent* target =
            Still(isPlayer ? AgentType::EnemyMelee2 : AgentType::PlayerMelee2, !isPlayer, {0.6f, 0, 0});
        h.StartFight();
        ProjectileInfo info = ShotOf(isPlayer ? AgentType::PlayerRange1 : AgentType::EnemyRange1);
        int health = target->Health;
        Projectile* p = Shots().Spawn(info, isPlayer, {-0.6f, 0, 0}, target);
        h.Step(10);
        target->Object().SetPosition({0.6f, 0, -0.8f});
        h.Step(10);
        const Vec3 last{0.9f, 0, -1.2f};
        target->Object().SetPosition(last);
        for (int frame = 0; frame < 11 && p->IsActive; ++frame) h.Step();
        EXPECT_FALSE(p->IsActive);
        EXPECT_EQ(target->Health, health - info.Attack);
        EXPECT_LT(Vec3::Distance(p->Object().Position(), last), Projectile::k_HitDistance);
    }
}

TEST(ProjectileTest, TheListKeepsLaunchOrderWhenALaterShotEndsFirst) {
    FightHarness h;
    KeepFighting(h);
    Agent* target = Still(AgentType::EnemyMelee2, false, {0.9f, 0, 0});
    h.StartFight();
    ProjectileInfo slow{ProjectileType::Magic, 1, 0, 4, 0, 0.15f, 1};
    ProjectileInfo quick = slow;
    quick.LifeTime = 0.4f;
    Projectile* a = Shots().Spawn(slow, true, {-0.9f, 0, 0}, target);
    Projectile* b = Shots().Spawn(quick, true, {-0.9f, 0, 0.1f}, target);
    Projectile* c = Shots().Spawn(slow, true, {-0.9f, 0, 0.2f}, target);
    h.StepSeconds(0.5);
    EXPECT_FALSE(b->IsActive);
    ASSERT_EQ(Shots().Projectiles.size(), 2u);
    EXPECT_EQ(Shots().Projectiles[0].Get(), a);
    EXPECT_EQ(Shots().Projectiles[1].Get(), c);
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
