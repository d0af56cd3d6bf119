// The game scene's interface: every label it builds fits its box with the longest text it can show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/render/Screen.h"
#include "engine/ui/Label.h"
#include "managers/GameManager.h"
#include "support/GameEngine.h"
#include "support/TextSize.h"
#include "ui/PauseMenu.h"
#include "ui/SoundToggles.h"
#include "ui/SpeedButton.h"

namespace {

class GameScenesTest : public skerry_test::GameTest {
protected:
    // Every label of the loaded scenes, shown or not, with the text it shows now.
    void ExpectEveryLabelFits(const std::string& when) {
        int measured = 0;
        for (engine::Scene* scene : {&_engine->ActiveScene(), &_engine->PersistentScene()})
            for (int i = 0; i < scene->RootCount(); ++i)
                for (engine::Label* l : scene->Root(i)->GetComponentsInChildren<engine::Label>(true)) {
                    if (l->Text.empty()) continue;
                    ++measured;
                    EXPECT_TRUE(skerry_test::FitsItsBox(*_engine, *l)) << when << ": " << l->Object().Name();
                }
        EXPECT_GT(measured, 12) << when;
    }
};

TEST_F(GameScenesTest, EveryLabelFitsItsBoxWithTheLongestTextItShows) {
    StepSeconds(5);
    skerry::GameManager& gm = *skerry::GameManager::s_Instance;
    ExpectEveryLabelFits("a game in the shop");

    // The longest of what the counters, the shop, the speed button and the menu's switches say.
    gm.CoinLabel->Text = "9999";
    gm.ShopPieceAPrice->Text = gm.ShopPieceBPrice->Text = "99";
    skerry::SpeedButton::s_Instance->Caption->Text = "3\u00D7";
    skerry::PauseMenu& menu = *skerry::PauseMenu::s_Instance;
    for (bool on : {false, true}) {
        if (skerry::SoundToggles::MusicOn() != on) skerry::SoundToggles::s_Instance->ToggleMusic();
        if (skerry::SoundToggles::SfxOn() != on) skerry::SoundToggles::s_Instance->ToggleSfx();
        menu.Open();
        _engine->Frame();
        ExpectEveryLabelFits(on ? "the menu, switches on" : "the menu, switches off");
        menu.ToggleFullscreen();
        menu.Resume();
        _engine->Frame();
    }
    // Two switches: the window again, as the next test expects.
    EXPECT_FALSE(engine::Screen::Fullscreen());
}

}  // namespace
