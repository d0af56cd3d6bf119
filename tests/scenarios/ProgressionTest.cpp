// A run of games: "Continue" goes on to the next map, harder each time, "Retry" starts again from the
// first, the island counter says where the run is, and the best run is kept in the settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/Engine.h"
#include "engine/Settings.h"
#include "engine/input/Input.h"
#include "engine/ui/UiRect.h"
#include "game/IslandRun.h"
#include "game/MapTemplate.h"
#include "managers/GameManager.h"
#include "support/EngineFixture.h"
#include "support/GameEngine.h"
#include "support/GameStateSeam.h"
#include "ui/GameOverPanel.h"

using namespace engine;
using skerry::GameManager;
using skerry::GameOverPanel;

namespace {

using Skulls = std::map<std::pair<int, int>, int>;

class ProgressionTest : public skerry_test::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        _input = std::make_unique<Input>(*_engine);
        StepSeconds(4);  // the map is built and the shop has drawn
    }
    void TearDown() override {
        _input.reset();
        GameTest::TearDown();
    }
    GameOverPanel& Panel() { return *GameManager::s_Instance->GameOverPanel.Get(); }
    // Ends the game as the game does (state GameOver, then the panel) and presses the panel's button as
    // a player would; the next game's map is built when this returns.
    void EndGame(bool win) {
        skerry_test::GameStateSeam::Set(skerry::GameState::GameOver);
        Panel().Open(win);
        StepSeconds(0.5);
        std::array<Vec2, 4> corners = Panel().HomeButton->Object().GetComponent<UiRect>()->WorldCorners();
        Vec2 middle = (corners[0] + corners[2]) * 0.5f;
        _input->PointerDown(middle);
        _engine->Frame();
        _input->PointerUp(middle);
        StepSeconds(4);
    }
    nlohmann::json State() { return _engine->StateSnapshot(); }
    // The skulls each enemy island shows, by tile.
    Skulls Shown() {
        Skulls out;
        const nlohmann::json s = State();
        for (const auto& t : s["tiles"])
            if (t["contents"] == "enemies")
                out[{t["x"].get<int>(), t["y"].get<int>()}] = t["skulls"].get<int>();
        return out;
    }
    const skerry::IslandRun& Run() {
        return *_engine->GetAssets().Load<skerry::IslandRun>(skerry::IslandRun::k_Path);
    }
    // The skulls each enemy island of the map the run plays at `mapCount` maps won shows: difficulty + 1,
    // at most five.
    Skulls Drawn(int mapCount, std::optional<int> raise = std::nullopt) {
        skerry::IslandRun::Entry island = Run().At(mapCount);
        if (raise) island.Raise = *raise;
        auto map = _engine->GetAssets().Load<skerry::MapTemplate>(island.Map);
        Skulls out;
        if (!map) return out;
        for (const auto& t : map->Tiles)
            if (t.Contents == skerry::TileContents::enemies)
                out[{t.Coordinates.X, t.Coordinates.Y}] =
                    std::clamp(Run().Difficulty(t.Difficulty, island.Raise) + 1, 0, 5);
        return out;
    }
    int StoredBest() { return Settings(_dir.Path()).GetInt(GameManager::k_BestRunKey, -1); }

    std::unique_ptr<Input> _input;
};

TEST_F(ProgressionTest, ContinueGoesOnToHarderMapsAndRetryStartsAgainFromTheFirst) {
    struct Step {
        const char* what;
        bool win;  // how the game before this one ended
        int mapCount;
        const char* island;
        int best;
    };
    const Step steps[] = {
        {"a second map after a victory", true, 1, "Island 2", 1},
        {"a third map after another", true, 2, "Island 3", 2},
        {"a fourth", true, 3, "Island 4", 3},
        {"the first map again after a defeat, the best run kept", false, 0, "Island 1", 3},
        {"one map won does not lower the best", true, 1, "Island 2", 3},
    };
    nlohmann::json s = State();
    EXPECT_EQ(s["mapCount"], 0);
    EXPECT_EQ(s["mapName"], "Map/Map_Start");
    EXPECT_EQ(s["island"], "Island 1");
    EXPECT_EQ(s["bestRun"], 0);
    EXPECT_EQ(Shown(), Drawn(0));

    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        EndGame(step.win);
        s = State();
        EXPECT_EQ(s["mapCount"], step.mapCount);
        EXPECT_EQ(s["mapName"], Run().At(step.mapCount).Map);
        EXPECT_EQ(s["island"], step.island);
        EXPECT_EQ(s["bestRun"], step.best);
        EXPECT_EQ(StoredBest(), step.best) << "the settings file holds the best run";
        EXPECT_EQ(s["gameState"], "Explore");
        EXPECT_EQ(s["coins"], 30);
        Skulls now = Shown();
        EXPECT_EQ(now, Drawn(step.mapCount));
        // An island the run raises shows more skulls than its map draws, never fewer anywhere.
        Skulls asDrawn = Drawn(step.mapCount, 0);
        int more = 0;
        for (const auto& [tile, skulls] : now) {
            EXPECT_GE(skulls, asDrawn[tile]);
            more += skulls - asDrawn[tile];
        }
        if (Run().At(step.mapCount).Raise > 0) {
            EXPECT_GT(more, 0) << "a raised island is harder";
        }
    }
}

TEST_F(ProgressionTest, ThePanelSaysWhatComesNext) {
    skerry_test::GameStateSeam::Set(skerry::GameState::GameOver);
    Panel().Open(false);
    EXPECT_EQ(Panel().CoinsClearText->Text, "No island won yet");
    GameOverPanel::isOpen = false;  // a second result of the same game, for the test only
    Panel().Open(true);
    EXPECT_EQ(Panel().CoinsClearText->Text, "Island 2 awaits");
    EndGame(true);  // already open: EndGame only presses
    skerry_test::GameStateSeam::Set(skerry::GameState::GameOver);
    Panel().Open(false);
    EXPECT_EQ(Panel().CoinsClearText->Text, "Best run: 1 island won");
}

TEST_F(ProgressionTest, AResultCountsOnceHoweverOftenTheButtonIsPressed) {
    skerry_test::GameStateSeam::Set(skerry::GameState::GameOver);
    Panel().Open(true);
    Panel().Close();
    Panel().Close();  // a second press in the same frame, before the scene goes
    StepSeconds(4);
    EXPECT_EQ(GameManager::s_MapCount, 1);
    EXPECT_EQ(State()["mapName"], "Map/Map");
}

TEST_F(ProgressionTest, RestartingAGameKeepsItsMap) {
    EndGame(true);
    skerry_test::GameStateSeam::Set(skerry::GameState::GameOver);
    GameManager::s_Instance->ExitGame();  // a new game of the same map, with no result
    StepSeconds(4);
    EXPECT_EQ(GameManager::s_MapCount, 1);
    EXPECT_EQ(State()["mapName"], "Map/Map");
    EXPECT_EQ(State()["island"], "Island 2");
}

}  // namespace
