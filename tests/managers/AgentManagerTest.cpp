// The troop manager: the boss placed at game start, and bringing it into play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/NavMeshSurface.h"
#include "engine/render/Camera.h"
#include "managers/AgentManager.h"
#include "managers/GameManager.h"
#include "support/EngineFixture.h"
#include "support/FightHarness.h"
#include "support/GameEngine.h"
#include "support/GameStateSeam.h"
#include "ui/GameOverPanel.h"

using namespace engine;
using namespace skerry;
using skerry_test::FightHarness;

namespace {

AgentManager& Manager() {
    return *AgentManager::s_Instance;
}
long Count(const std::vector<Ref<Agent>>& list, const Agent* a) {
    return std::count_if(list.begin(), list.end(), [a](const Ref<Agent>& r) { return r.Get() == a; });
}

// The boss is set up before the map builds the navigation mesh; it must stand on the mesh from the
// frame the mesh exists, idle and unlisted, while the ship brings the squad in.
TEST(AgentManagerTest, TheBossStandsOnTheMeshFromTheStartIdleAndUnlisted) {
    skerry_test::TempDir dir;
    std::unique_ptr<Engine> e = skerry_test::MakeGameEngine(dir.Path(), 5);
    auto meshBuilt = [] {
        GameManager* gm = GameManager::s_Instance.Get();
        return gm && gm->Map && gm->Map->NavSurface && gm->Map->NavSurface->Mesh();
    };
    for (int i = 0; i < 60 && !meshBuilt(); ++i) e->Frame();
    ASSERT_TRUE(meshBuilt());
    Agent* boss = Manager().Boss.Get();
    ASSERT_TRUE(boss);
    EXPECT_EQ(boss->Data.Type, AgentType::EnemyBoss);
    EXPECT_TRUE(boss->_agent->IsOnNavMesh());
    Vec3 at = boss->Object().Position();
    EXPECT_FLOAT_EQ(at.x, 0.0f);
    EXPECT_FLOAT_EQ(at.z, 2.5f);
    EXPECT_TRUE(Manager().Agents.empty());
    EXPECT_TRUE(Manager().AgentsPlayer.empty());
    EXPECT_TRUE(Manager().AgentsOpp.empty());

    int frames = 0;
    for (; frames < 200 && GameManager::s_GameState != GameState::Explore; ++frames) {
        e->Frame();
        ASSERT_TRUE(boss->_agent->IsOnNavMesh()) << "frame " << frames;
    }
    ASSERT_EQ(GameManager::s_GameState, GameState::Explore);
    EXPECT_EQ(boss->State(), TroopState::Idle);
    EXPECT_EQ(Count(Manager().Agents, boss), 0);
    EXPECT_EQ(Manager().AgentsPlayer.size(), 2u);
    EXPECT_LT((boss->Object().Position() - at).Magnitude(), 0.01f);
    e.reset();
}

// Until it is activated the boss is not updated and no troop picks it, however near; once activated
// it is listed once, picked as a target and looks for one itself.
TEST(AgentManagerTest, OnlyAnActivatedBossIsUpdatedAndTargeted) {
    FightHarness h;
    Agent* boss = Manager().Boss.Get();
    ASSERT_TRUE(boss);
    Vec3 at = boss->Object().Position();
    Agent* archer = h.Add(AgentType::PlayerRange1, true, at + Vec3{-1, 0, 0});
    Agent* far = h.Add(AgentType::EnemyMelee1, false, {2, 0, -3});
    h.StartFight();
    h.Step();
    EXPECT_EQ(archer->Target(), far);  // the boss is three times nearer, but not in play
    EXPECT_EQ(boss->Target(), nullptr);
    EXPECT_EQ(boss->State(), TroopState::Idle);

    Manager().ActivateBoss();
    EXPECT_EQ(Count(Manager().Agents, boss), 1);
    EXPECT_EQ(Count(Manager().AgentsOpp, boss), 1);
    far->Remove();
    h.Step(2);
    EXPECT_EQ(GameManager::s_GameState, GameState::Combat);  // the boss keeps the fight going
    EXPECT_EQ(archer->Target(), boss);
    EXPECT_EQ(boss->Target(), archer);
    EXPECT_EQ(boss->State(), TroopState::Move);  // the archer stands beyond the boss's reach
}

// The watch in the late pass: the last troop of the squad gone ends the game at once, and the lost panel
// opens a second later, once.
TEST(AgentManagerWatchTest, LosingTheLastTroopEndsTheGameAndOpensTheLostPanelASecondLater) {
    FightHarness h;
    Agent* troop = h.Add(AgentType::PlayerMelee1, true, {-2, 0, -3});
    h.Add(AgentType::EnemyMelee1, false, {2, 0, 3});
    h.StartFight();
    troop->Remove();
    h.Step();
    EXPECT_EQ(GameManager::s_GameState, GameState::GameOver);
    h.StepSeconds(0.9);
    EXPECT_FALSE(GameOverPanel::isOpen);
    EXPECT_EQ(h.CountEvents("panel"), 0);
    h.StepSeconds(0.2);
    EXPECT_TRUE(GameOverPanel::isOpen);
    h.StepSeconds(2);
    ASSERT_EQ(h.CountEvents("panel"), 1);
    for (auto& e : h.E().GetReport().Events()) {
        if (e["kind"] == "panel") {
            EXPECT_EQ(e["win"], false);
        }
    }
}

// The last enemy gone ends the fight at once; the camera comes back to the whole map two seconds later.
TEST(AgentManagerWatchTest, ClearingTheEnemiesEndsTheFightAndBringsTheCameraBackTwoSecondsLater) {
    FightHarness h;
    h.Add(AgentType::PlayerMelee1, true, {-2, 0, -3});
    Agent* enemy = h.Add(AgentType::EnemyMelee1, false, {2, 0, 3});
    h.StartFight();
    Camera* camera = GameManager::s_MainCamera.Get();
    ASSERT_TRUE(camera);
    camera->Object().SetPosition({3, 10, 1});  // as a close-up on the fight leaves it
    enemy->Remove();
    h.Step();
    EXPECT_EQ(GameManager::s_GameState, GameState::Explore);
    h.StepSeconds(1.9);
    EXPECT_FLOAT_EQ(camera->Object().Position().x, 3.0f);
    h.StepSeconds(0.5);
    EXPECT_NEAR(camera->Object().Position().x, 0.0f, 1e-4);
    EXPECT_NEAR(camera->Object().Position().z, 0.0f, 1e-4);
    EXPECT_FALSE(GameOverPanel::isOpen);
}

// While the game sets up (Init) an empty squad is no loss; a game already over (the exit reached) is
// never turned into a loss by the squad leaving afterwards.
TEST(AgentManagerWatchTest, TheWatchWaitsOutInitAndNeverReopensAnEndedGame) {
    for (GameState before : {GameState::Init, GameState::GameOver}) {
        FightHarness h;
        Agent* troop = h.Add(AgentType::PlayerMelee1, true, {-2, 0, -3});
        h.StepSeconds(0.3);
        skerry_test::GameStateSeam::Set(before);
        troop->Remove();
        h.StepSeconds(2);
        EXPECT_EQ(GameManager::s_GameState, before);
        EXPECT_FALSE(GameOverPanel::isOpen);
        EXPECT_EQ(h.CountEvents("panel"), 0);
        if (before == GameState::Init) {
            skerry_test::GameStateSeam::Set(GameState::Explore);
            h.Step();
            EXPECT_EQ(GameManager::s_GameState, GameState::GameOver);
        }
    }
}

}  // namespace
