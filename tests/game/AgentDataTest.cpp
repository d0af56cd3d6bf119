// The roster: order, copies at full health, shared shot settings, next-level lookups.
#include <gtest/gtest.h>

#include <iterator>
#include <optional>

#include "game/AgentData.h"

using namespace skerry;

namespace {

// The balance table as the designers wrote it, row by row; a changed number here is a changed game.
struct Shot {
    ProjectileType type;
    float speed, height, scale, lifeTime;
};
// Rows are filled by position, and neighbours such as range and area are both floats, so swapped
// numbers still compile. A row's index must also equal the numeric value of its type.
struct Row {
    AgentType type;
    const char* name;
    int health, attack;
    float speed, range, area, cooldown, scale;
    // Counted from 0: a first level is 0 and its second level is 1.
    int level;
    // Empty for a troop that fires nothing; its roster record must then hold no projectile
    // settings.
    std::optional<Shot> shot;
    float shown;  // scale x 0.4, the size the troop is drawn at
};
const Row k_Table[] = {
    {AgentType::PlayerMelee1, "PlayerMelee1", 20, 10, 1.0f, 0.6f, 0, 1.0f, 1.0f, 0, {}, 0.4f},
    {AgentType::PlayerMelee2, "PlayerMelee2", 50, 18, 1.0f, 0.6f, 0, 1.0f, 1.3f, 1, {}, 0.52f},
    {AgentType::PlayerRange1, "PlayerRange1", 15, 8, 1.0f, 1.5f, 0, 1.0f, 0.8f, 0,
     Shot{ProjectileType::Arrow, 4.0f, 1.5f, 0.15f, 1.0f}, 0.32f},
    {AgentType::PlayerRange2, "PlayerRange2", 30, 18, 1.0f, 1.5f, 0, 1.0f, 1.2f, 1,
     Shot{ProjectileType::Arrow, 4.0f, 1.5f, 0.2f, 1.0f}, 0.48f},
    {AgentType::EnemyMelee1, "EnemyMelee1", 18, 8, 1.0f, 0.6f, 0, 1.0f, 0.9f, 0, {}, 0.36f},
    {AgentType::EnemyMelee2, "EnemyMelee2", 36, 16, 1.0f, 0.6f, 0, 1.0f, 1.2f, 1, {}, 0.48f},
    {AgentType::EnemyRange1, "EnemyRange1", 12, 12, 1.0f, 1.2f, 1.0f, 1.0f, 0.8f, 0,
     Shot{ProjectileType::Magic, 5.0f, 0, 0.15f, 1.0f}, 0.32f},
    {AgentType::EnemyRange2, "EnemyRange2", 24, 18, 1.0f, 1.2f, 1.0f, 1.0f, 1.1f, 1,
     Shot{ProjectileType::Magic, 5.0f, 0, 0.2f, 1.0f}, 0.44f},
    {AgentType::EnemyBoss, "EnemyBoss", 150, 30, 0.5f, 0.8f, 0, 1.0f, 3.0f, 0, {}, 1.2f},
};

TEST(AgentDataTest, RosterIsTheBalanceTableRowByRow) {
    const auto& roster = AgentData::Agents();
    // The loop indexes the table by roster position, so a longer roster would read past its end.
    // The test stops here if the sizes differ.
    ASSERT_EQ(roster.size(), std::size(k_Table));
    for (size_t i = 0; i < roster.size(); ++i) {
        const AgentData& d = roster[i];
        const Row& want = k_Table[i];
        SCOPED_TRACE(want.name);
        EXPECT_EQ(d.Type, want.type);
        EXPECT_EQ(static_cast<size_t>(d.Type), i);  // kind order: a first level is followed by its second
        EXPECT_EQ(d.InternalName, want.name);
        EXPECT_EQ(d.TotalHealth, want.health);
        EXPECT_EQ(d.Health, 0);  // roster records hold no live health
        EXPECT_EQ(d.Attack, want.attack);
        EXPECT_FLOAT_EQ(d.Speed, want.speed);
        EXPECT_FLOAT_EQ(d.AttackRange, want.range);
        EXPECT_FLOAT_EQ(d.Area, want.area);
        EXPECT_FLOAT_EQ(d.AttackCooldown, want.cooldown);
        EXPECT_FLOAT_EQ(d.Scale, want.scale);
        // For example 1.3 × 0.4 = 0.52. The product is rounded, hence a tolerance instead of an
        // exact match.
        EXPECT_NEAR(d.Scale * 0.4f, want.shown, 1e-6);
        EXPECT_EQ(d.Level, want.level);
        // Both must have a shot or both must lack one. This has to stop the test, because the
        // lines below dereference both sides.
        ASSERT_EQ(d.ProjectileSettings != nullptr, want.shot.has_value());
        if (!want.shot) continue;
        EXPECT_EQ(d.ProjectileSettings->Type, want.shot->type);
        EXPECT_FLOAT_EQ(d.ProjectileSettings->Speed, want.shot->speed);
        EXPECT_FLOAT_EQ(d.ProjectileSettings->Height, want.shot->height);
        EXPECT_FLOAT_EQ(d.ProjectileSettings->Scale, want.shot->scale);
        EXPECT_FLOAT_EQ(d.ProjectileSettings->LifeTime, want.shot->lifeTime);
    }
    // Comparing addresses shows that Find returns the roster's own record and not a copy.
    EXPECT_EQ(AgentData::Find(AgentType::PlayerRange1), &roster[2]);
}

TEST(AgentDataTest, CopyKeepsEveryFieldAndWithFullHealthRefillsOnlyHealth) {
    AgentData src;
    src.Type = AgentType::EnemyRange2;
    src.InternalName = "Someone";
    src.TotalHealth = 40;
    // Kept different from TotalHealth, so that a copy that refills health and one that does not
    // give different results.
    src.Health = 7;
    src.Attack = 11;
    src.Speed = 1.5f;
    src.AttackRange = 2.5f;
    src.Area = 0.75f;
    src.AttackCooldown = 0.3f;
    src.Scale = 1.25f;
    src.Level = 1;
    // Borrowed from the ranged troop in row 2, so the pointer is not null and comparing it later
    // proves real sharing.
    src.ProjectileSettings = AgentData::Agents()[2].ProjectileSettings;
    // Health is left out because the two kinds of copy treat it differently; each block checks it
    // separately. Floats are compared exactly, since copying does no arithmetic.
    auto sameApartFromHealth = [&src](const AgentData& d) {
        EXPECT_EQ(d.Type, src.Type);
        EXPECT_EQ(d.InternalName, src.InternalName);
        EXPECT_EQ(d.TotalHealth, src.TotalHealth);
        EXPECT_EQ(d.Attack, src.Attack);
        EXPECT_EQ(d.Speed, src.Speed);
        EXPECT_EQ(d.AttackRange, src.AttackRange);
        EXPECT_EQ(d.Area, src.Area);
        EXPECT_EQ(d.AttackCooldown, src.AttackCooldown);
        EXPECT_EQ(d.Scale, src.Scale);
        EXPECT_EQ(d.Level, src.Level);
        EXPECT_EQ(d.ProjectileSettings.get(), src.ProjectileSettings.get());  // shared, not cloned
    };
    {
        SCOPED_TRACE("copy");
        AgentData copy(src);
        sameApartFromHealth(copy);
        EXPECT_EQ(copy.Health, 7);  // a plain copy keeps the health it was given
        // Built empty first, so that the next line runs the assignment operator and not the copy
        // constructor.
        AgentData assigned;
        assigned = src;
        sameApartFromHealth(assigned);
        EXPECT_EQ(assigned.Health, 7);
    }
    {
        SCOPED_TRACE("WithFullHealth");
        AgentData fresh = src.WithFullHealth();
        sameApartFromHealth(fresh);
        EXPECT_EQ(fresh.Health, 40);
        // The refill happens in the returned record only; the source keeps its 7.
        EXPECT_EQ(src.Health, 7);
    }
    const AgentData& melee = AgentData::Agents()[0];
    // Troops start from roster records this way: the copy gets 20 from TotalHealth while the
    // shared record stays at 0.
    EXPECT_EQ(melee.WithFullHealth().Health, 20);
    EXPECT_EQ(melee.Health, 0);
}

TEST(AgentDataTest, NextLevelLookups) {
    // Adds one to the type's number and searches by predicate, which relies on the kind order
    // checked in the roster test. It does not check that the result belongs to the same line:
    // PlayerMelee2 is 1, so its next would be PlayerRange1, which is 2.
    auto next = [](AgentType t) {
        return AgentData::Find(
            [t](const AgentData& d) { return static_cast<int>(d.Type) == static_cast<int>(t) + 1; });
    };
    EXPECT_EQ(next(AgentType::PlayerMelee1)->Type, AgentType::PlayerMelee2);
    EXPECT_EQ(next(AgentType::PlayerRange1)->Type, AgentType::PlayerRange2);
    // The boss is the last kind, number 8, so no record matches 9 and the search gives null.
    EXPECT_EQ(next(AgentType::EnemyBoss), nullptr);
}

}  // namespace
