// The island counter: what it says, that its caption fits, and that it hides no cell of either map.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/ui/UiRect.h"
#include "game/GameScenes.h"
#include "managers/GameManager.h"
#include "support/EngineFixture.h"
#include "support/GameEngine.h"
#include "support/ScreenBox.h"
#include "support/TextSize.h"
#include "ui/IslandCounter.h"
#include "ui/SpeedButton.h"

using skerry::GameManager;
using skerry::IslandCounter;

namespace {

// Runs the game until it reaches exploring, then measures the counter's plate, rounded to screen
// pixels, against the screen's edges, the map's cells and the purse. Map count and game state are
// statics of GameManager, so the tests steer the game by writing them. The count goes in before
// the scene loads and settles map and caption; the state goes in before a frame and settles
// whether the counter or the speed button shows. Each engine works on its own temporary folder and
// is destroyed before that folder.
TEST(IslandCounterTest, ItsCaptionFitsAndItHidesNoCellOfTheWholeMapOnEitherMap) {
    struct Case {
        int mapCount;
        const char* map;
        const char* caption;
    };
    // The first map, and the second (every later island is played on it).
    const Case cases[] = {{0, "Map/Map_Start", "Island 1"}, {1, "Map/Map", "Island 2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        skerry_test::TempDir dir;
        auto e = skerry_test::MakeGameEngine(dir.Path(), 3, false);
        // Registering and loading are done by hand here, so that the map count is in place before
        // the first scene starts.
        skerry::RegisterGame(*e);
        GameManager::s_MapCount = c.mapCount;
        e->LoadScene(skerry::k_FirstScene);
        // Stops waiting after 200 frames, so a game that never reaches exploring fails the check
        // below instead of hanging.
        for (int i = 0; i < 200 && GameManager::s_GameState != skerry::GameState::Explore; ++i) e->Frame();
        ASSERT_EQ(GameManager::s_GameState, skerry::GameState::Explore);
        EXPECT_EQ(GameManager::s_Instance->LoadedMap(), c.map);
        IslandCounter& counter = *IslandCounter::s_Instance;
        // The count runs from zero and the caption from one: count 0 reads "Island 1".
        EXPECT_EQ(counter.Label->Text, c.caption);
        ASSERT_TRUE(counter.Plate->ActiveInHierarchy());
        auto box =
            skerry_test::ScreenBox::Round(counter.Plate->GetComponent<engine::UiRect>()->WorldCorners());
        EXPECT_GE(box.lo.x, 0);
        EXPECT_GE(box.lo.y, 0);
        const engine::Camera& cam = *GameManager::s_MainCamera;
        // Comparing with an empty list, not just a size, makes a failure print the cells that are
        // covered.
        EXPECT_EQ(skerry_test::CellsUnder(*GameManager::s_Instance->Map, cam, box),
                  std::vector<std::string>{});
        // Nor the purse beside it.
        auto purse = skerry_test::ScreenBox::Round(GameManager::s_Instance->CoinLabel->Object()
                                                       .Parent()
                                                       ->GetComponent<engine::UiRect>()
                                                       ->WorldCorners());
        EXPECT_FALSE(box.Overlaps(purse));
        // The longest caption a run can reach still fits.
        for (int mapCount : {c.mapCount, 9998, 2147483647})
            EXPECT_TRUE(skerry_test::FitsItsBox(*e, *counter.Label, IslandCounter::Caption(mapCount)));
        e.reset();
    }
}

TEST(IslandCounterTest, GivesItsCornerToTheSpeedButtonWhileAFightLasts) {
    skerry_test::TempDir dir;
    auto e = skerry_test::MakeGameEngine(dir.Path(), 3);
    for (int i = 0; i < 200 && GameManager::s_GameState != skerry::GameState::Explore; ++i) e->Frame();
    IslandCounter& counter = *IslandCounter::s_Instance;
    skerry::SpeedButton& speed = *skerry::SpeedButton::s_Instance;
    // Combat comes twice, so the swap is checked both ways and for leaving a fight by Explore as
    // well as by GameOver.
    for (skerry::GameState state : {skerry::GameState::Combat, skerry::GameState::Explore,
                                    skerry::GameState::Combat, skerry::GameState::GameOver}) {
        // Written straight into the static, so no fight has to be played; one frame lets both
        // widgets follow.
        GameManager::s_GameState = state;
        e->Frame();
        bool fight = state == skerry::GameState::Combat;
        EXPECT_EQ(counter.Plate->ActiveInHierarchy(), !fight) << static_cast<int>(state);
        EXPECT_EQ(speed.ButtonObject->ActiveInHierarchy(), fight) << static_cast<int>(state);
    }
    e.reset();
}

}  // namespace
