// A game left with no move is lost, saying why; one that can still move, or soon will, is not.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "game/Map.h"
#include "game/Piece.h"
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
};

TEST_F(DeadEndWatchTest, EachWayOfHavingNoMoveLeftLosesTheGameWithItsReason) {
    struct Case {
        const char* reason;
        std::function<void(GameManager&)> strand;
    };
    const Case cases[] = {
        {"No land left to buy", [](GameManager& gm) { gm.CloseShop(); }},
        {"Not enough coins",
         [](GameManager& gm) { GameManager::s_Player->SoftCoins = CheapestPrice(gm) - 1; }},
        {"No room for the pieces",
         [](GameManager& gm) {
             for (skerry::Tile* t : gm.Map->Object().GetComponentsInChildren<skerry::Tile>())
                 if (t->Type == skerry::TileType::empty) t->Type = skerry::TileType::hidden;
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
        ASSERT_EQ(DeadEndWatch::Reason(), nullptr);

        c.strand(*GameManager::s_Instance);
        EXPECT_STREQ(DeadEndWatch::Reason(), c.reason);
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
