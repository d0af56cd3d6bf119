// Landing and revealing: the drop of new land, the flood over hidden islands with its scan rule, what
// revealed tiles do 2.5 s later, and the faults of those paths that are mended.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/render/Camera.h"
#include "game/Piece.h"
#include "game/PieceTemplate.h"
#include "managers/AgentManager.h"
#include "managers/GameManager.h"
#include "support/EngineFixture.h"
#include "support/GameEngine.h"
#include "support/SeaMap.h"

using namespace engine;
using skerry::Agent;
using skerry::AgentManager;
using skerry::AgentType;
using skerry::GameManager;
using skerry::GameState;
using skerry::TileContents;
using skerry::TileType;

namespace {

class RevealTest : public skerry_test::SeaMapTest {
protected:
    void StepSeconds(double s) {
        for (int i = 0; i < static_cast<int>(s * 30 + 0.5); ++i) _engine->Frame();
    }
    std::vector<nlohmann::json> Events(const std::string& kind) const {
        std::vector<nlohmann::json> out;
        for (const auto& e : _engine->GetReport().Events())
            if (e["kind"] == kind) out.push_back(e);
        return out;
    }
    static std::vector<std::pair<int, int>> Cells(const std::vector<nlohmann::json>& events) {
        std::vector<std::pair<int, int>> out;
        for (const auto& e : events) out.emplace_back(e["x"].get<int>(), e["y"].get<int>());
        return out;
    }
    AgentManager& Agents() { return *AgentManager::s_Instance; }
};

using Cell = std::pair<int, int>;

TEST_F(RevealTest, ANewTileDropsInAndBecomesWalkableWithItsMapSprite) {
    Place(2, 2);
    skerry::Tile* t = _map->TileAt({2, 2});
    EXPECT_EQ(t->Type, TileType::land);
    EXPECT_FLOAT_EQ(t->Object().LocalScale().x, 1.3f);
    EXPECT_EQ(t->IslandRenderer->GetSprite()->Name(), "1x1_01");
    EXPECT_EQ(t->IslandRenderer->Color, (Rgba{1, 1, 1, 1}));
    StepSeconds(0.2);
    EXPECT_FLOAT_EQ(t->Object().LocalScale().x, 1.0f);
    EXPECT_TRUE(t->DropPS->ActiveSelf());  // the landing effect plays once it has landed
    // Walkable from the next rebuild on, 0.3 s after the drop: a troop sent there gets a path.
    Agent* a = Agents().AgentsPlayer.front().Get();
    StepSeconds(0.2);
    a->SetDestination(t->Object().Position(), false, true);
    StepSeconds(4);
    Vec3 d = a->Object().Position() - t->Object().Position();
    EXPECT_LT(std::hypot(d.x, d.z), 0.6f);

    // Clone land keeps its light blue.
    Place(2, 3, true);
    EXPECT_EQ(_map->TileAt({2, 3})->IslandRenderer->Color, (Rgba{0.9f, 0.9f, 1, 1}));
}

TEST_F(RevealTest, FloodFollowsItsScanOrder) {
    struct Case {
        const char* name;
        std::vector<Cell> hidden;
        std::vector<Cell> land;  // laid before the placement, beside it
        Cell placed;
        std::vector<Cell> revealed;  // in order
    };
    const Case cases[] = {
        {"nothing hidden nearby", {{4, 4}}, {}, {2, 2}, {}},
        {"an L island in one go, depth first",
         {{2, 2}, {3, 2}, {3, 3}},
         {{1, 1}},
         {1, 2},
         {{2, 2}, {3, 2}, {3, 3}}},
        // Revealing the tile below ends the look at that column: the top of a vertical island waits.
        {"vertical island from its side", {{0, 3}, {0, 4}, {0, 5}}, {{1, 3}}, {1, 4}, {{0, 4}, {0, 3}}},
        {"hidden below and above, apart", {{3, 2}, {3, 4}}, {{2, 3}}, {3, 3}, {{3, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        for (auto [x, y] : c.hidden) Set(x, y, TileType::hidden);
        for (auto [x, y] : c.land) Set(x, y, TileType::land);
        Place(c.placed.first, c.placed.second);
        EXPECT_EQ(Cells(Events("reveal")), c.revealed);
        for (auto [x, y] : c.revealed) EXPECT_EQ(_map->TileAt({x, y})->Type, TileType::land);
        StepSeconds(2.45);
        EXPECT_TRUE(Events("act").empty());
        StepSeconds(0.1);
        // Each revealed tile acts once, 2.5 s on, in the order of the flood.
        EXPECT_EQ(Cells(Events("act")), c.revealed);
    }
}

TEST_F(RevealTest, TheTopOfAVerticalIslandIsRevealedByALaterPieceBesideIt) {
    for (int y : {3, 4, 5}) Set(0, y, TileType::hidden);
    Set(1, 3, TileType::land);
    Place(1, 4);
    EXPECT_EQ(_map->TileAt({0, 5})->Type, TileType::hidden);
    Place(1, 5);
    EXPECT_EQ(Cells(Events("reveal")), (std::vector<Cell>{{0, 4}, {0, 3}, {0, 5}}));
}

TEST_F(RevealTest, SkullsBecomeEnemiesInSkullOrderAndTheFightStartsTwoSecondsLater) {
    struct Case {
        int difficulty;
        std::vector<std::string> kinds;
    };
    const Case cases[] = {
        {2, {"EnemyMelee1", "EnemyMelee1", "EnemyMelee1"}},
        {4, {"EnemyMelee1", "EnemyMelee1", "EnemyMelee1", "EnemyRange1", "EnemyRange1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.difficulty);
        TearDown();
        SetUp();
        Set(2, 3, TileType::hidden, TileContents::enemies, c.difficulty);
        skerry::Tile* t = _map->TileAt({2, 3});
        std::vector<Vec3> skulls;
        for (auto& s : t->Skulls)
            if (s->ActiveSelf()) skulls.push_back(s->Position());
        ASSERT_EQ(skulls.size(), c.kinds.size());
        size_t before = Events("spawn").size();
        int draws = static_cast<int>(Events("draw").size());
        Place(2, 2);
        StepSeconds(2.55);
        auto spawns = Events("spawn");
        ASSERT_EQ(spawns.size() - before, c.kinds.size());
        for (size_t i = 0; i < c.kinds.size(); ++i) {
            EXPECT_EQ(spawns[before + i]["type"], c.kinds[i]);
            EXPECT_FALSE(spawns[before + i]["isPlayer"].get<bool>());
        }
        EXPECT_EQ(t->ShownSkulls(), 0);
        EXPECT_EQ(Agents().AgentsOpp.size(), c.kinds.size());
        // The close-up: the camera swoops to the tile and every troop shrinks to half size.
        StepSeconds(0.6);
        Camera* cam = GameManager::s_MainCamera.Get();
        EXPECT_NEAR(cam->OrthographicSize, 1.0f, 1e-3f);
        EXPECT_NEAR(cam->Object().Position().x, t->Object().Position().x, 1e-3f);
        EXPECT_NEAR(cam->Object().Position().z, t->Object().Position().z - 0.3f, 1e-3f);
        for (auto& ref : Agents().Agents)
            EXPECT_NEAR(std::fabs(ref->Object().LocalScale().x), ref->Data.Scale * 0.2f, 1e-3f);
        EXPECT_EQ(GameManager::s_GameState, GameState::Explore);
        StepSeconds(1.5);
        EXPECT_EQ(GameManager::s_GameState, GameState::Combat);
        EXPECT_EQ(static_cast<int>(Events("draw").size()), draws + 1);
    }
}

TEST_F(RevealTest, TheBossWakesWithTwoGuardsAndIsListedOnce) {
    Set(3, 5, TileType::hidden, TileContents::boss);
    Set(3, 3, TileType::land);
    Agent* boss = Agents().Boss.Get();
    ASSERT_TRUE(boss);
    Vec3 at = boss->Object().Position();
    size_t before = Events("spawn").size();
    Place(3, 4);
    StepSeconds(2.55);
    auto spawns = Events("spawn");
    ASSERT_EQ(spawns.size() - before, 2u);
    int guards = 0;
    for (auto& ref : Agents().AgentsOpp) {
        Agent* a = ref.Get();
        if (a == boss) continue;
        ++guards;
        Vec3 p = a->Object().Position();
        // Set-up jitters a new troop by up to 0.1 on each axis.
        EXPECT_LE(std::fabs(p.x - at.x), 0.4f + 0.1f);
        EXPECT_LE(std::fabs(p.z - at.z), 0.4f + 0.1f);
        EXPECT_FLOAT_EQ(p.y, at.y);
    }
    EXPECT_EQ(guards, 2);
    EXPECT_EQ(std::count(Agents().AgentsOpp.begin(), Agents().AgentsOpp.end(), Agents().Boss), 1);
    // A boss island read twice must not list the boss twice: one death would then leave it listed.
    Agents().ActivateBoss();
    EXPECT_EQ(std::count(Agents().Agents.begin(), Agents().Agents.end(), Agents().Boss), 1);
    EXPECT_EQ(std::count(Agents().AgentsOpp.begin(), Agents().AgentsOpp.end(), Agents().Boss), 1);
    // Fallen, it is the boss no more: the pool hands its object out again, maybe to the player.
    boss->TakeDamage(100000);
    EXPECT_FALSE(Agents().Boss);
    StepSeconds(1);
    EXPECT_TRUE(_engine->StateSnapshot()["boss"].is_null());
}

TEST_F(RevealTest, OnePlacementThatReachesSeveralIslandsDrawsOnce) {
    Set(2, 2, TileType::land);
    Set(1, 3, TileType::hidden, TileContents::enemies, 0);
    Set(2, 4, TileType::hidden, TileContents::enemies, 0);
    Set(3, 3, TileType::hidden, TileContents::reward);
    Set(4, 4, TileType::hidden, TileContents::enemies, 0);
    size_t draws = Events("draw").size();
    Place(2, 3);
    ASSERT_EQ(Events("reveal").size(), 3u);
    StepSeconds(2.5 + 2.5);  // both fights have started and the chest has opened
    EXPECT_EQ(Events("draw").size(), draws + 1);
    // The next placement has a draw of its own.
    Place(3, 4);
    StepSeconds(2.5 + 2.5);
    EXPECT_EQ(Events("draw").size(), draws + 2);
}

TEST_F(RevealTest, AChestLevelsEveryFirstLevelTroopOnceRedrawsAndGivesNoCoins) {
    Set(2, 3, TileType::hidden, TileContents::reward);
    int coins = GameManager::s_Player->SoftCoins;
    size_t draws = Events("draw").size();
    std::vector<int> squad;
    for (auto& ref : Agents().AgentsPlayer) squad.push_back(ref->Object().Id());
    ASSERT_EQ(squad.size(), 2u);
    Place(2, 2);
    StepSeconds(2.5 + 1.5 + 0.3);
    auto ups = Events("levelUp");
    ASSERT_EQ(ups.size(), squad.size());
    for (size_t i = 0; i < squad.size(); ++i)
        EXPECT_NE(std::find_if(ups.begin(), ups.end(),
                               [&](const nlohmann::json& e) { return e["id"] == squad[i]; }),
                  ups.end());
    EXPECT_EQ(Events("draw").size(), draws + 1);
    EXPECT_EQ(GameManager::s_GameState, GameState::Explore);
    StepSeconds(3);
    EXPECT_EQ(GameManager::s_Player->SoftCoins, coins);
    EXPECT_EQ(Events("levelUp").size(), squad.size());  // second-level troops stay as they are
    // The camera is back on the whole map 2 s after the chest opened (and its 0.3 s move).
    EXPECT_NEAR(GameManager::s_MainCamera->OrthographicSize, 7.0f, 1e-3f);
}

// The chest is the player's: enemies of the first level standing on the map when it opens keep their
// kind and their health, while the squad beside them goes up a level.
TEST_F(RevealTest, AChestLevelsOnlyThePlayersTroops) {
    Set(2, 3, TileType::hidden, TileContents::reward);
    const std::pair<AgentType, Vec3> kinds[] = {{AgentType::EnemyMelee1, {-1.5f, 0, -2.5f}},
                                                {AgentType::EnemyRange1, {1.5f, 0, -2.5f}}};
    std::vector<Agent*> enemies;
    for (auto [type, at] : kinds)
        enemies.push_back(Agents().Spawn(*skerry::AgentData::Find(type), false, at, true, true, false));
    StepSeconds(0.3);  // grown in
    std::vector<int> health;
    for (Agent* e : enemies) health.push_back(e->Health -= 3);  // a scratch that a level-up would heal
    ASSERT_EQ(Agents().AgentsPlayer.size(), 2u);
    Place(2, 2);
    StepSeconds(2.5 + 1.5 + 0.3);
    auto ups = Events("levelUp");
    EXPECT_EQ(ups.size(), 2u) << "the squad alone";
    for (auto& ref : Agents().AgentsPlayer) EXPECT_EQ(ref->Data.Level, 1);
    for (size_t i = 0; i < enemies.size(); ++i) {
        Agent* e = enemies[i];
        SCOPED_TRACE(skerry::ToString(kinds[i].first));
        EXPECT_EQ(e->Data.Type, kinds[i].first);
        EXPECT_EQ(e->Health, health[i]);
        for (const auto& up : ups) EXPECT_NE(up["id"], e->Object().Id());
    }
}

TEST_F(RevealTest, AnExitBringsTheShipAtOnceAndWinsWhenItActs) {
    Set(0, 3, TileType::hidden, TileContents::exit_l);
    Set(1, 2, TileType::land);
    Place(1, 3);
    StepSeconds(1.1);
    Vec3 ship = _map->Ship->Object().Position();
    EXPECT_NEAR(ship.x, -2.0f, 1e-3f);
    EXPECT_NEAR(ship.z, 6.5f, 1e-3f);
    StepSeconds(1.5);
    EXPECT_EQ(GameManager::s_GameState, GameState::GameOver);
    for (auto& ref : Agents().AgentsPlayer) {
        EXPECT_TRUE(ref->MovingToShip());
        // (Where it was sent: the mesh may hold the point only roughly on this test's layout.)
        Vec3 d = ref->_destination - _map->ExitLeftPosition;
        EXPECT_LT(std::hypot(d.x, d.z), 0.01f);
    }
    StepSeconds(5);
    ASSERT_EQ(Events("panel").size(), 1u);
    EXPECT_TRUE(Events("panel")[0]["win"].get<bool>());
}

// One drop that reveals an exit and an enemy island together, in either order: the exit decides the
// game, the enemy island brings nothing (no enemies, no new pair, no fight, no close-up that would call
// the squad away), and the whole squad boards.
class ExitWithAFightTest : public RevealTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ExitWithAFightTest, AWonGameStaysWonAndTheSquadBoards) {
    bool exitFirst = GetParam();  // the flood reaches the left neighbour before the right one
    Set(1, 3, TileType::hidden, exitFirst ? TileContents::exit_l : TileContents::enemies, 4);
    Set(3, 3, TileType::hidden, exitFirst ? TileContents::enemies : TileContents::exit_r, 4);
    Set(2, 2, TileType::land);
    Place(2, 3);
    StepSeconds(2.6);
    EXPECT_EQ(GameManager::s_GameState, GameState::GameOver);
    size_t squad = Agents().AgentsPlayer.size();
    ASSERT_GE(squad, 2u);
    // Nothing sends a squad on its way to the ship anywhere else.
    Agents().SetDestination(_map->TileAt({2, 2})->Object().Position(), false);
    StepSeconds(8);
    EXPECT_EQ(GameManager::s_GameState, GameState::GameOver);
    bool combatAfterExit = false;
    bool over = false;
    for (const auto& e : Events("state")) {
        over = over || e["value"] == "GameOver";
        combatAfterExit = combatAfterExit || (over && e["value"] == "Combat");
    }
    EXPECT_FALSE(combatAfterExit);
    auto panels = Events("panel");
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_TRUE(panels[0]["win"].get<bool>());
    EXPECT_TRUE(Agents().AgentsOpp.empty());
    for (const auto& e : Events("spawn"))
        EXPECT_TRUE(e["isPlayer"].get<bool>() || !e["listed"].get<bool>()) << "an enemy came: " << e.dump();
    EXPECT_EQ(Events("draw").size(), 1u);
    // Boarded: each troop of the squad has shrunk away into the ship.
    EXPECT_EQ(Agents().AgentsPlayer.size(), squad);
    for (auto& a : Agents().AgentsPlayer) EXPECT_FALSE(a->Object().ActiveSelf()) << a->Object().Id();
}

INSTANTIATE_TEST_SUITE_P(EitherOrder, ExitWithAFightTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return i.param ? "ExitFirst" : "FightFirst";
                         });

// A lost game stays lost: an island reached before the loss does not act when its time comes, a fight
// found before it never begins, and a win reported after it is ignored. After the loss the report
// holds only the second GameOver write and one defeat panel.
TEST_F(RevealTest, ALostGameStaysLost) {
    struct Case {
        const char* name;
        TileContents contents;
        double lostAfter;  // seconds from the drop; the island acts 2.5 s after it, its fight 2 s later
    };
    const Case cases[] = {
        {"an enemy island reached, then the squad lost", TileContents::enemies, 1.0},
        {"an exit reached, then the squad lost", TileContents::exit_l, 1.0},
        {"a fight found, then the squad lost", TileContents::enemies, 3.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Set(0, 3, TileType::hidden, c.contents, 2);
        Set(1, 2, TileType::land);
        Place(1, 3);
        StepSeconds(c.lostAfter);
        std::vector<Agent*> squad;
        for (auto& ref : Agents().AgentsPlayer) squad.push_back(ref.Get());
        ASSERT_FALSE(squad.empty());
        for (Agent* a : squad) a->Remove();
        _engine->Frame();
        ASSERT_EQ(GameManager::s_GameState, GameState::GameOver);
        GameManager::s_Instance->ExitReached(true);
        StepSeconds(8);
        const auto& events = _engine->GetReport().Events();
        auto loss = std::find_if(events.begin(), events.end(), [](const auto& e) {
            return e["kind"] == "state" && e["value"] == "GameOver";
        });
        ASSERT_NE(loss, events.end());
        std::vector<std::string> after;
        for (auto it = loss + 1; it != events.end(); ++it) {
            const auto& e = *it;
            if (e["kind"] == "state") after.push_back("state " + e["value"].get<std::string>());
            if (e["kind"] == "panel") after.push_back(e["win"].get<bool>() ? "panel won" : "panel lost");
            if (e["kind"] == "draw") after.push_back("draw");
            if (e["kind"] == "spawn" && e["listed"].get<bool>()) after.push_back("spawn");
        }
        EXPECT_EQ(after, (std::vector<std::string>{"state GameOver", "panel lost"}));
    }
}

TEST_F(RevealTest, AFallenOrGoneTroopIsNotLevelledUp) {
    Agent* dying = Agents().AgentsPlayer[0].Get();
    Agent* gone = Agents().AgentsPlayer[1].Get();
    dying->TakeDamage(1000);
    gone->Remove();
    for (Agent* a : {dying, gone}) {
        AgentType before = a->Data.Type;
        a->LevelUp();
        EXPECT_EQ(a->Data.Type, before);
        EXPECT_EQ(a->State(), skerry::TroopState::Die);
    }
    EXPECT_EQ(dying->Health, 0);
    StepSeconds(0.6);  // the fallen one has left the field
    dying->LevelUp();
    EXPECT_FALSE(dying->Object().ActiveSelf());
    EXPECT_TRUE(Events("levelUp").empty());
}

// A troop taken out of the shop by a draw was never listed; when the pool hands its object out again
// and the new troop is listed before the late pass, that new listing must stay.
TEST_F(RevealTest, AShopTroopsRemovalLeavesTheListingOfItsObjectsNextTroop) {
    GameManager& gm = *GameManager::s_Instance;
    auto waiting = gm.ShopPieceAParent->GetComponentsInChildren<Agent>();
    ASSERT_EQ(waiting.size(), 5u);
    Agent* old = waiting[0];
    old->Object().SetParent(&Agents().Pool->Object(), true);
    old->Remove();
    // Every pooled troop before it is busy, so the pool hands out this very object.
    std::vector<Agent*> fillers;
    for (int i = 0; i < 60; ++i) {
        Agent* next = Agents().Pool->Retrieve();
        if (next == old) break;
        next->Object().SetActive(true);
        fillers.push_back(next);
    }
    Agent* reused = Agents().Spawn(*skerry::AgentData::Find(AgentType::PlayerMelee1), true, {0, 0, -2}, true,
                                   true, false);
    ASSERT_EQ(reused, old);
    for (Agent* f : fillers) f->Object().SetActive(false);
    _engine->Frame();
    EXPECT_EQ(std::count(Agents().Agents.begin(), Agents().Agents.end(), engine::Ref<Agent>(reused)), 1);
    EXPECT_EQ(
        std::count(Agents().AgentsPlayer.begin(), Agents().AgentsPlayer.end(), engine::Ref<Agent>(reused)),
        1);
}

}  // namespace
