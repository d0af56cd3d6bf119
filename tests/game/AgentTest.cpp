// Troop behaviour on the real game scene: targeting, attack timing, damage, death and reward, removal,
// level-up, facing, giving up a path, boarding, and the pool handing a troop out again.
#include <gtest/gtest.h>

#include "engine/ModelAnimator.h"
#include "managers/AgentManager.h"
#include "managers/GameManager.h"
#include "support/FightHarness.h"

using namespace engine;
using namespace skerry;
using skerry_test::FightHarness;

namespace {

AgentManager& Manager() {
    return *AgentManager::s_Instance;
}
bool Listed(const std::vector<Ref<Agent>>& list, const Agent* a) {
    return std::any_of(list.begin(), list.end(), [a](const Ref<Agent>& r) { return r.Get() == a; });
}

TEST(AgentTest, FirstStrikeComesHalfAnIntervalAfterReachingAttack) {
    FightHarness h;
    Agent* player = h.Add(AgentType::PlayerMelee1, true, {0, 0, 0});
    Agent* enemy = h.Add(AgentType::EnemyMelee2, false, {0.5f, 0, 0});
    h.StartFight();
    int frames = 0;
    while (player->State() != TroopState::Attack && frames < 30) {
        h.Step();
        ++frames;
    }
    ASSERT_EQ(player->State(), TroopState::Attack);
    // The frame that reaches Attack already counts: the 15th frame in Attack, 0.5 s of it, strikes.
    int health = enemy->Health;
    h.Step(13);
    EXPECT_EQ(enemy->Health, health);
    h.Step(1);
    EXPECT_EQ(enemy->Health, health - 10);
    h.StepSeconds(1.0);
    EXPECT_EQ(enemy->Health, health - 20);  // then once a second
}

TEST(AgentTest, NearestTargetWinsTiesGoToTheEarlierInTheListAndTargetsStick) {
    FightHarness h;
    Agent* player = h.Add(AgentType::PlayerRange1, true, {0, 0, 0});
    Agent* first = h.Add(AgentType::EnemyMelee1, false, {-1.5f, 0, 1});
    Agent* second = h.Add(AgentType::EnemyMelee1, false, {1.5f, 0, 1});
    h.StartFight();
    h.Step();
    EXPECT_EQ(player->Target(), first);  // equally near: the first listed
    EXPECT_EQ(first->Attackers.size(), 1u);
    second->Object().SetPosition({0.3f, 0, 0});  // nearer now, but the target is still targetable
    h.Step();
    EXPECT_EQ(player->Target(), first);
}

TEST(AgentTest, DamageStopsAtZeroAndAnEnemysDeathPaysOneCoinOnArrival) {
    FightHarness h;
    Agent* player = h.Add(AgentType::PlayerMelee1, true, {-2, 0, 3});
    Agent* enemy = h.Add(AgentType::EnemyMelee1, false, {2, 0, 3});
    h.StartFight();
    int coins = GameManager::s_Player->SoftCoins;
    EXPECT_TRUE(enemy->TakeDamage(25));
    EXPECT_EQ(enemy->Health, 0);
    EXPECT_EQ(enemy->State(), TroopState::Die);
    EXPECT_FALSE(enemy->IsTargeteable);
    h.StepSeconds(0.4);
    EXPECT_TRUE(enemy->Object().ActiveSelf());
    h.StepSeconds(0.2);
    EXPECT_FALSE(enemy->Object().ActiveSelf());  // 0.5 s of death animation
    EXPECT_FALSE(Listed(Manager().AgentsOpp, enemy));
    EXPECT_EQ(h.CountEvents("fx"), 1);
    EXPECT_EQ(GameManager::s_Player->SoftCoins, coins);  // not before the icon arrives
    h.StepSeconds(3);
    EXPECT_EQ(GameManager::s_Player->SoftCoins, coins + 1);
    EXPECT_EQ(h.CountEvents("coin"), 1);
    // A player troop's death pays nothing.
    Agent* other = h.Add(AgentType::PlayerMelee1, true, {-2, 0, 2});
    h.StepSeconds(0.3);
    other->TakeDamage(100);
    h.StepSeconds(3);
    EXPECT_EQ(h.CountEvents("coin"), 1);
    EXPECT_TRUE(Listed(Manager().AgentsPlayer, player));
}

TEST(AgentTest, RemoveIsSilentAndDelistsInTheNextLateFrame) {
    FightHarness h;
    h.Add(AgentType::PlayerMelee1, true, {-2, 0, 3});
    Agent* enemy = h.Add(AgentType::EnemyMelee1, false, {2, 0, 3});
    h.StepSeconds(0.5);
    int fx = h.CountEvents("fx");
    enemy->Remove();
    EXPECT_FALSE(enemy->Object().ActiveSelf());
    EXPECT_TRUE(Listed(Manager().AgentsOpp, enemy));
    h.Step();
    EXPECT_FALSE(Listed(Manager().AgentsOpp, enemy));
    h.StepSeconds(2);
    EXPECT_EQ(h.CountEvents("fx"), fx);
    EXPECT_EQ(h.CountEvents("coin"), 0);
}

TEST(AgentTest, LevelUpOnlyFromTheFirstLevel) {
    FightHarness h;
    Agent* a = h.Add(AgentType::PlayerMelee1, true, {0, 0, 0});
    Agent* b = h.Add(AgentType::PlayerMelee2, true, {1, 0, 0});
    h.StepSeconds(0.5);
    int fx = h.CountEvents("fx");
    b->LevelUp();
    EXPECT_EQ(b->Data.Type, AgentType::PlayerMelee2);
    EXPECT_EQ(h.CountEvents("fx"), fx);
    a->LevelUp();
    EXPECT_EQ(a->Data.Type, AgentType::PlayerMelee2);
    EXPECT_EQ(a->Health, 50);
    EXPECT_EQ(h.CountEvents("fx"), fx + 1);
    EXPECT_FALSE(a->IsTargeteable);  // scaling in again
    h.StepSeconds(0.3);
    EXPECT_NEAR(std::fabs(a->Object().LocalScale().x), 0.52f, 1e-4);
    EXPECT_TRUE(a->IsTargeteable);
}

TEST(AgentTest, BothSidesEmptiedInOneFrameIsADefeatAndInitHoldsRemovals) {
    FightHarness h;
    Agent* player = h.Add(AgentType::PlayerMelee1, true, {-2, 0, 3});
    Agent* enemy = h.Add(AgentType::EnemyMelee1, false, {2, 0, 3});
    h.StartFight();
    GameManager::SetGameState(GameState::Init);
    player->Remove();
    enemy->Remove();
    h.StepSeconds(0.5);
    EXPECT_EQ(Manager().AgentsToRemove.size(), 2u);  // held while in Init
    GameManager::SetGameState(GameState::Combat);
    h.Step();
    EXPECT_EQ(GameManager::s_GameState, GameState::GameOver);
    bool sawExplore = false;
    bool afterCombat = false;
    for (auto& e : h.E().GetReport().Events()) {
        if (e["kind"] != "state") continue;
        if (e["value"] == "Combat")
            afterCombat = true;
        else if (afterCombat && e["value"] == "Explore")
            sawExplore = true;
    }
    EXPECT_FALSE(sawExplore);
}

TEST(AgentTest, FacingHasADeadZoneAndACooldown) {
    FightHarness h;
    Agent* a = h.Add(AgentType::PlayerMelee1, true, {-2, 0, 0});
    h.StepSeconds(0.5);
    ASSERT_EQ(a->FacingDirection, -1);
    a->SetDestination({2, 0, 0}, false, true);  // walking towards +x faces −1
    h.StepSeconds(0.5);
    EXPECT_EQ(a->FacingDirection, -1);
    a->SetDestination({-3, 0, 0}, false, true);
    h.StepSeconds(0.7);
    EXPECT_EQ(a->FacingDirection, 1);
    EXPECT_GT(a->Object().LocalScale().x, 0);
    float turnedAt = a->_lastFlipTime;
    a->SetDestination({2.5f, 0, 0}, false, true);
    while (a->FacingDirection == 1) h.Step();
    EXPECT_GT(a->_lastFlipTime - turnedAt, a->flipCooldown);
}

TEST(AgentTest, ATroopSentToTheShipBoardsAndStaysListed) {
    FightHarness h;
    Agent* a = h.Add(AgentType::PlayerMelee1, true, {-2, 0, 4});
    h.StepSeconds(0.5);
    a->SetDestination({-2, 0, 5.2f}, true, true);
    EXPECT_TRUE(a->MovingToShip());
    h.StepSeconds(3);
    EXPECT_FALSE(a->MovingToShip());
    EXPECT_EQ(a->State(), TroopState::Spawn);
    EXPECT_FALSE(a->Object().ActiveSelf());
    EXPECT_TRUE(Listed(Manager().AgentsPlayer, a));
    EXPECT_NE(GameManager::s_GameState, GameState::GameOver);
}

// A troop that died can be handed out again before the late pass delists it; an enemy reused as a
// player troop must stay listed on its new side and leave the old side's list.
TEST(AgentTest, ATroopReusedBeforeItsDelistingStaysListedOnItsNewSide) {
    FightHarness h;
    h.Add(AgentType::PlayerMelee1, true, {-2, 0, 3});
    Agent* enemy = h.Add(AgentType::EnemyMelee1, false, {2, 0, 3});
    h.Add(AgentType::EnemyMelee1, false, {2, 0, -2});  // keeps the fight going
    h.StartFight();
    enemy->Remove();  // deactivated now, delisted in the late pass
    h.HandOutNext(enemy);
    Agent* reused =
        Manager().Spawn(*AgentData::Find(AgentType::PlayerRange1), true, {0, 0, 0}, true, true, false);
    ASSERT_EQ(reused, enemy);
    h.Step();
    EXPECT_TRUE(Listed(Manager().AgentsPlayer, reused));
    EXPECT_TRUE(Listed(Manager().Agents, reused));
    EXPECT_FALSE(Listed(Manager().AgentsOpp, reused));
}

// A destination task ended by the troop's deactivation must not stop the next life's destination.
TEST(AgentTest, AReusedTroopStillGetsItsDestinationAfterAnEndedTask) {
    FightHarness h;
    Agent* a = h.Add(AgentType::PlayerMelee1, true, {0, 0, 0});
    h.StepSeconds(0.5);
    a->Object().SetActive(false);
    a->_agent->SetEnabled(false);
    a->Object().SetActive(true);
    a->SetDestination({1, 0, 1}, false, true);  // off the mesh: starts the waiting task
    EXPECT_TRUE(a->_destinationCR.IsRunning());
    a->Remove();  // deactivation ends the task; the handle stays set
    h.HandOutNext(a);
    Agent* again =
        Manager().Spawn(*AgentData::Find(AgentType::PlayerMelee1), true, {0, 0, 0}, true, false, false);
    ASSERT_EQ(again, a);
    again->_agent->SetEnabled(false);
    again->SetDestination({1.5f, 0, 1.5f}, false, true);
    h.StepSeconds(4);
    EXPECT_LE((again->Object().Position() - Vec3{1.5f, 0, 1.5f}).Magnitude(), 0.3f);
}

}  // namespace

namespace {

// A troop that has almost stopped gives up its path once what is left is at most a quarter of it.
TEST(AgentMoveTest, ANearlyStoppedTroopGivesUpTheLastQuarterOfItsPath) {
    for (bool giveUp : {true, false}) {
        FightHarness h;
        Agent* a = h.Add(AgentType::PlayerMelee1, true, {-2, 0, -2});
        h.StepSeconds(0.5);
        a->SetDestination({2, 0, 3}, false, true);
        float left = a->_pathDistance;
        ASSERT_GT(left, 5.0f);
        // Standing still at the start, all of the path is left: it counts as the last quarter only
        // when the yardstick is at least four times as long.
        a->_pathDistance = giveUp ? left * 4.0f + 0.01f : left * 4.0f - 0.5f;
        Vec3 start = a->Object().Position();
        h.StepSeconds(0.5);
        float moved = (a->Object().Position() - start).Magnitude();
        if (giveUp)
            EXPECT_LT(moved, 0.05f);
        else
            EXPECT_GT(moved, 0.2f);
    }
}

}  // namespace
