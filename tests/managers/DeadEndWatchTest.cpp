// A game left with no move is lost, saying why; one that can still move, or soon will, is not.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "game/Map.h"
#include "game/Piece.h"
#include "game/PieceTemplate.h"
#include "game/Tile.h"
#include "managers/DeadEndWatch.h"
#include "managers/GameManager.h"
#include "support/EngineFixture.h"
#include "support/GameEngine.h"

using skerry::DeadEndWatch;
using skerry::GameManager;
using skerry::GameState;

namespace {

// The lower of the two prices in the shop.
int CheapestPrice(GameManager& gm) {
    int cheapest = 1 << 30;
    for (bool slotA : {true, false})
        if (const skerry::Piece* p = gm.OfferedPiece(slotA)) cheapest = std::min(cheapest, p->Price);
    return cheapest;
}

class DeadEndWatchTest : public skerry_test::GameTest {
protected:
    void StepToExplore() {
        for (int i = 0; i < 300 && GameManager::s_GameState != GameState::Explore; ++i) _engine->Frame();
        ASSERT_EQ(GameManager::s_GameState, GameState::Explore);
    }
    std::vector<nlohmann::json> DeadEnds() const {
        std::vector<nlohmann::json> out;
        for (const auto& e : _engine->GetReport().Events())
            if (e["kind"] == "deadEnd") out.push_back(e);
        return out;
    }
    const DeadEndWatch& Watch() {
        engine::SceneObject* o = _engine->ActiveScene().FindRoot("DeadEndWatch");
        const DeadEndWatch* watch = o ? o->GetComponent<DeadEndWatch>() : nullptr;
        // Thrown rather than asserted: the caller takes a reference; the test reports it as a failure.
        if (!watch) throw std::runtime_error("the game scene has no dead-end watch");
        return *watch;
    }
    skerry::Map& M() { return *GameManager::s_Instance->Map; }
    void EveryHidden(const std::function<void(skerry::Tile&)>& change) {
        for (skerry::Tile* t : M().Object().GetComponentsInChildren<skerry::Tile>())
            if (t->Type == skerry::TileType::hidden) change(*t);
    }
    // Every sea cell becomes a hidden island: no piece fits anywhere.
    void FillTheSea() {
        for (skerry::Tile* t : M().Object().GetComponentsInChildren<skerry::Tile>())
            if (t->Type == skerry::TileType::empty) t->Type = skerry::TileType::hidden;
    }
    // Drops a piece of the shop where it fits and its drop would reveal (`reveals`) an island or none,
    // and sends the shop away, as a player's drop does; false if there is no such place.
    bool Drop(bool reveals) {
        for (bool slotA : {true, false}) {
            skerry::Piece* piece = GameManager::s_Instance->OfferedPiece(slotA);
            for (int x = -1; piece && x <= skerry::Map::k_mapSizeX; ++x)
                for (int y = -1; y <= skerry::Map::k_mapSizeY; ++y) {
                    if (!M().CanAddPiece({x, y}, *piece) || (M().GhostReveals() > 0) != reveals) continue;
                    M().AddPiece({x, y}, *piece);
                    GameManager::s_Instance->CloseShop();
                    piece->Object().Destroy();
                    return true;
                }
        }
        return false;
    }
};

TEST_F(DeadEndWatchTest, EachWayOfHavingNoMoveLeftLosesTheGameWithItsReason) {
    struct Case {
        const char* reason;
        std::function<void()> strand;
    };
    const Case cases[] = {
        // The islands beside the starting land sunk, so that a drop there reaches none, while a piece
        // laid further up would still reach one.
        {DeadEndWatch::k_NoIslandReached,
         [this] {
             for (engine::Vec2i c : {engine::Vec2i{0, 1}, engine::Vec2i{5, 1}}) {
                 ASSERT_EQ(M().TileAt(c)->Type, skerry::TileType::hidden);
                 M().TileAt(c)->Type = skerry::TileType::empty;
             }
             _engine->Frame();
             ASSERT_TRUE(Drop(false));
         }},
        // The shop sent away by other means: the islands were still in reach.
        {DeadEndWatch::k_NoIslandReached, [] { GameManager::s_Instance->CloseShop(); }},
        {DeadEndWatch::k_NoIslandInReach,
         [this] {
             EveryHidden([](skerry::Tile& t) { t.Type = skerry::TileType::empty; });
             _engine->Frame();
             ASSERT_EQ(Watch().Reason(), nullptr) << "a piece still fits: the player may drop it";
             ASSERT_TRUE(Drop(false));
         }},
        // Only the piece the purse cannot pay for could have reached the island left.
        {DeadEndWatch::k_NoIslandInReach,
         [this] {
             GameManager& gm = *GameManager::s_Instance;
             auto single = _engine->GetAssets().Load<skerry::PieceTemplate>("Pieces/Single");
             auto pair = _engine->GetAssets().Load<skerry::PieceTemplate>("Pieces/PairV");
             ASSERT_TRUE(single && pair);
             gm._draws = {{single->Template, pair->Template}};
             gm._drawIndex = 0;
             gm.Draw();
             // (2, 4) lies beside the top cell of an upright pair on (2, 2), out of reach of one cell.
             EveryHidden([](skerry::Tile& t) { t.Type = skerry::TileType::empty; });
             M().TileAt({2, 4})->Type = skerry::TileType::hidden;
             gm.OfferedPiece(true)->Price = 1;
             gm.OfferedPiece(false)->Price = 50;
             GameManager::s_Player->SoftCoins = 1;
             ASSERT_TRUE(M().RevealsAnywhere(*gm.OfferedPiece(false)));
             _engine->Frame();
             ASSERT_EQ(Watch().Reason(), nullptr);
             ASSERT_TRUE(Drop(false));
         }},
        {DeadEndWatch::k_EmptyIslands,
         [this] {
             EveryHidden([](skerry::Tile& t) { t.Contents = skerry::TileContents::empty; });
             ASSERT_TRUE(Drop(true));
         }},
        {DeadEndWatch::k_NotEnoughCoins,
         [] { GameManager::s_Player->SoftCoins = CheapestPrice(*GameManager::s_Instance) - 1; }},
        // Only the dearer piece fits: more coins would make a move.
        {DeadEndWatch::k_NotEnoughCoins,
         [this] {
             GameManager& gm = *GameManager::s_Instance;
             skerry::Piece* a = gm.OfferedPiece(true);
             skerry::Piece* b = gm.OfferedPiece(false);
             for (skerry::Tile* cell : a->Cells()) cell->Coordinates = {9, 9};
             a->Price = 1;
             b->Price = 2;
             GameManager::s_Player->SoftCoins = 1;
             ASSERT_FALSE(M().FitsAnywhere(*a));
         }},
        {DeadEndWatch::k_NoRoom, [this] { FillTheSea(); }},
        // Coins would not help: nothing fits.
        {DeadEndWatch::k_NoRoom,
         [this] {
             FillTheSea();
             GameManager::s_Player->SoftCoins = 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        TearDown();
        SetUp();
        ASSERT_NO_FATAL_FAILURE(StepToExplore());
        // A move is left at the start: the game waits on the player, however long.
        StepSeconds(20);
        EXPECT_TRUE(DeadEnds().empty());
        ASSERT_EQ(Watch().Reason(), nullptr);

        ASSERT_NO_FATAL_FAILURE(c.strand());
        EXPECT_STREQ(Watch().Reason(), c.reason);
        StepSeconds(DeadEndWatch::k_Seconds - 0.2);
        EXPECT_TRUE(DeadEnds().empty());
        EXPECT_EQ(GameManager::s_GameState, GameState::Explore);
        StepSeconds(0.4);
        auto ends = DeadEnds();
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends[0]["reason"], c.reason);
        EXPECT_EQ(GameManager::s_GameState, GameState::GameOver);
        // The panel a second later, as for a lost squad, with the reason under its heading.
        StepSeconds(1.1);
        nlohmann::json panel = _engine->StateSnapshot()["panel"];
        EXPECT_EQ(panel, nlohmann::json({{"open", true}, {"win", false}, {"line", c.reason}}));
        StepSeconds(10);
        EXPECT_EQ(DeadEnds().size(), 1u);
    }
}

TEST_F(DeadEndWatchTest, ACoinLandingInTimeKeepsTheGameGoing) {
    ASSERT_NO_FATAL_FAILURE(StepToExplore());
    const int poor = CheapestPrice(*GameManager::s_Instance) - 1;
    GameManager::s_Player->SoftCoins = poor;
    StepSeconds(DeadEndWatch::k_Seconds - 1);
    GameManager::s_Instance->AddSoftCoin(20);
    StepSeconds(DeadEndWatch::k_Seconds * 2);
    EXPECT_TRUE(DeadEnds().empty());
    EXPECT_EQ(GameManager::s_GameState, GameState::Explore);
    // A game never stranded long enough in one stretch is not lost either: the wait starts again.
    GameManager::s_Player->SoftCoins = poor;
    StepSeconds(DeadEndWatch::k_Seconds - 1);
    GameManager::s_Player->SoftCoins = poor + 20;
    StepSeconds(0.1);
    GameManager::s_Player->SoftCoins = poor;
    StepSeconds(DeadEndWatch::k_Seconds - 1);
    EXPECT_TRUE(DeadEnds().empty());
}

}  // namespace
