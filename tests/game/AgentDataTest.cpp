// The roster: order, copies at full health, shared shot settings, next-level lookups.
#include <gtest/gtest.h>

#include "game/AgentData.h"

using namespace skerry;

TEST(AgentDataTest, RosterHoldsNineKindsInOrderWithTheirShownSizes) {
    const auto& roster = AgentData::Agents();
    ASSERT_EQ(roster.size(), 9u);
    const float shown[] = {0.4f, 0.52f, 0.32f, 0.48f, 0.36f, 0.48f, 0.32f, 0.44f, 1.2f};
    for (size_t i = 0; i < roster.size(); ++i) {
        EXPECT_EQ(static_cast<size_t>(roster[i].Type), i);
        EXPECT_EQ(roster[i].InternalName, ToString(roster[i].Type));
        EXPECT_EQ(roster[i].Health, 0);
        EXPECT_NEAR(roster[i].Scale * 0.4f, shown[i], 1e-6);
        bool ranged = roster[i].Type == AgentType::PlayerRange1 ||
                      roster[i].Type == AgentType::PlayerRange2 || roster[i].Type == AgentType::EnemyRange1 ||
                      roster[i].Type == AgentType::EnemyRange2;
        EXPECT_EQ(roster[i].ProjectileSettings != nullptr, ranged) << i;
    }
    EXPECT_EQ(AgentData::Find(AgentType::PlayerRange1), &roster[2]);
    EXPECT_EQ(roster[8].Level, 0);
    EXPECT_FLOAT_EQ(roster[8].Speed, 0.5f);
    EXPECT_EQ(roster[6].ProjectileSettings->Type, ProjectileType::Magic);
    EXPECT_FLOAT_EQ(roster[3].ProjectileSettings->Scale, 0.2f);
}

TEST(AgentDataTest, CopyIsAtFullHealthAndSharesShotSettings) {
    const auto& roster = AgentData::Agents();
    AgentData melee(roster[0]);
    EXPECT_EQ(melee.Health, 20);
    EXPECT_EQ(melee.TotalHealth, 20);
    EXPECT_EQ(melee.ProjectileSettings, nullptr);
    AgentData archer(roster[2]);
    EXPECT_EQ(archer.ProjectileSettings.get(), roster[2].ProjectileSettings.get());
    EXPECT_EQ(AgentData(roster[1]).Level, 1);
    melee.Health = 3;
    AgentData again(melee);  // health comes from TotalHealth, whatever the source holds
    EXPECT_EQ(again.Health, 20);
    EXPECT_EQ(roster[0].Health, 0);
}

TEST(AgentDataTest, NextLevelLookups) {
    auto next = [](AgentType t) {
        return AgentData::Find(
            [t](const AgentData& d) { return static_cast<int>(d.Type) == static_cast<int>(t) + 1; });
    };
    EXPECT_EQ(next(AgentType::PlayerMelee1)->Type, AgentType::PlayerMelee2);
    EXPECT_EQ(next(AgentType::PlayerRange1)->Type, AgentType::PlayerRange2);
    EXPECT_EQ(next(AgentType::EnemyBoss), nullptr);
}
