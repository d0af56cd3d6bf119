// Troops chasing in a fight on the real game scene: a crowd far past the navigation crowd's first room
// stands on the mesh, and a chaser keeps heading for where its target is now.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "managers/AgentManager.h"
#include "support/FightHarness.h"

using namespace engine;
using namespace skerry;
using skerry_test::FightHarness;

namespace {

float Horizontal(Vec3 a, Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

TEST(AgentChaseTest, ThreeHundredTroopsInOneFightAllStandOnTheMeshAndFight) {
    FightHarness h;
    testing::internal::CaptureStderr();
    // Two blocks of 150, 15 across and 10 deep, facing each other across the middle of the map.
    std::vector<Agent*> troops;
    for (bool isPlayer : {true, false})
        for (int i = 0; i < 150; ++i) {
            const float x = -2.8f + 0.4f * static_cast<float>(i % 15);
            const float row = 0.28f * static_cast<float>(i / 15);
            const AgentType type = isPlayer ? (i % 2 ? AgentType::PlayerRange1 : AgentType::PlayerMelee1)
                                            : (i % 2 ? AgentType::EnemyRange1 : AgentType::EnemyMelee1);
            troops.push_back(h.Add(type, isPlayer, {x, 0, isPlayer ? -0.4f - row : 3.0f + row}));
        }
    h.StartFight();
    h.Step();
    const AgentManager& m = *AgentManager::s_Instance;
    EXPECT_EQ(m.AgentsPlayer.size(), 150u);
    EXPECT_EQ(m.AgentsOpp.size(), 150u);
    int offMesh = 0;
    for (Agent* a : troops) offMesh += !a->_agent->IsOnNavMesh();
    EXPECT_EQ(offMesh, 0);

    // Every troop takes part: a second into the fight all of them have targets and have walked.
    std::vector<Vec3> start;
    for (Agent* a : troops) start.push_back(a->Object().Position());
    h.StepSeconds(1.0);
    int idle = 0, still = 0;
    for (std::size_t i = 0; i < troops.size(); ++i) {
        Agent* a = troops[i];
        if (a->IsDead()) continue;
        offMesh += !a->_agent->IsOnNavMesh();
        idle += a->Target() == nullptr;
        still += Horizontal(a->Object().Position(), start[i]) < 0.05f;
    }
    EXPECT_EQ(offMesh, 0);
    EXPECT_EQ(idle, 0);
    EXPECT_EQ(still, 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("may not stand on the mesh"), std::string::npos) << said;
}

TEST(AgentChaseTest, AChaserHeadsForWhereItsTargetIsNowUntilItStrikes) {
    // Two melee troops run at each other from opposite corners: each chases a target that moves every
    // frame.
    FightHarness h;
    Agent* player = h.Add(AgentType::PlayerMelee1, true, {-2.4f, 0, -2.6f});
    Agent* enemy = h.Add(AgentType::EnemyMelee1, false, {2.4f, 0, 4.8f});
    h.StartFight();
    const float stepAtMost = std::max(player->Data.Speed, enemy->Data.Speed) / 30.0f + 0.01f;
    bool struck = false;
    for (int frame = 0; frame < 300 && !struck; ++frame) {
        h.Step();
        struck = player->State() == TroopState::Attack || enemy->State() == TroopState::Attack;
        if (struck) break;
        ASSERT_EQ(player->Target(), enemy);
        ASSERT_EQ(enemy->Target(), player);
        // Aimed this frame at where the other stood before the crowd moved it one step on.
        ASSERT_LE(Horizontal(player->Destination(), enemy->Object().Position()), stepAtMost)
            << "frame " << frame;
        ASSERT_LE(Horizontal(enemy->Destination(), player->Object().Position()), stepAtMost)
            << "frame " << frame;
    }
    EXPECT_TRUE(struck);
}

}  // namespace
