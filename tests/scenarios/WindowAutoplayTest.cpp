// The bot in the program's own window loop on an X display, at the pace it takes there by default: a
// person's, with a look before each move and drags of about a second, and no move behind the pause
// menu. Runs only when SKERRY_WINDOW_TEST=1 and DISPLAY is set (see support/WindowTests.h).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Runner.h"
#include "engine/render/Window.h"
#include "support/EngineFixture.h"
#include "support/GameEngine.h"
#include "support/WindowRun.h"
#include "support/WindowTests.h"
#include "ui/PauseMenu.h"

// Last: X11's headers define short macros (None, Status) that clash with names above.

namespace {

constexpr double k_Eps = 1e-6;

class WindowAutoplayTest : public ::testing::Test {
protected:
    void TearDown() override { _runner.reset(); }

    // Window passes (about 1/30 s each) until `done` holds or `passes` have run; false if it never held.
    bool PumpUntil(const std::function<bool()>& done, int passes) {
        return skerry_test::PumpUntil(*_runner, done, passes);
    }
    std::vector<nlohmann::json> Events(const std::string& kind) const {
        std::vector<nlohmann::json> out;
        for (const auto& e : _runner->GetEngine().GetReport().Events())
            if (e["kind"] == kind) out.push_back(e);
        return out;
    }
    std::string WindowId() { return skerry_test::XWindowId(_runner->GetWindow().Handle()); }
    void Key(const std::string& id, const char* key) {
        std::string cmd = "xdotool key --window " + id + " " + key;
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    static bool MenuOpen() { return skerry::PauseMenu::OpenMenu() != nullptr; }

    skerry_test::TempDir _dir;
    std::unique_ptr<skerry_app::Runner> _runner;
};

TEST_F(WindowAutoplayTest, TheBotLooksBeforeItDropsDragsForASecondAndWaitsOutThePause) {
    if (std::string why = skerry_test::WindowTestSkipReason(); !why.empty()) GTEST_SKIP() << why;

    const std::filesystem::path settings = _dir.Path() / "settings.json";
    std::ofstream(settings) << R"([{"Key": "TUTORIAL_DONE", "Value": 1}])";
    skerry_app::CommandLine options;
    options.Settings = settings.string();
    options.Seed = 3;
    options.Autoplay = true;
    _runner = std::make_unique<skerry_app::Runner>(options);
    int status = 0;
    ASSERT_TRUE(_runner->OpenWindow(status)) << status;
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    // A window run writes no report; this one keeps its events for the test to read.
    _runner->GetEngine().GetReport().SetEventStore(engine::Report::EventStore::Kept);
    const std::string id = WindowId();
    ASSERT_FALSE(id.empty());
    ASSERT_EQ(std::system(("xdotool windowfocus --sync " + id).c_str()), 0);

    // The shop opens; before the bot's look is over, the player pauses the game.
    ASSERT_TRUE(PumpUntil([&] { return !Events("draw").empty(); }, 30 * 12)) << "the shop never opened";
    Key(id, "Escape");
    ASSERT_TRUE(PumpUntil(MenuOpen, 30 * 3)) << "Escape did not open the menu";
    ASSERT_TRUE(Events("bot").empty()) << "the bot moved before its look was over";
    // Behind the menu the bot does nothing, however long the pause.
    PumpUntil([&] { return !Events("bot").empty() || _runner->GetInput().Held(); }, 30 * 3);
    EXPECT_TRUE(Events("bot").empty()) << "the bot moved behind the pause menu";
    EXPECT_TRUE(MenuOpen());

    Key(id, "Escape");
    ASSERT_TRUE(PumpUntil([] { return !MenuOpen(); }, 30 * 3)) << "Escape did not resume";
    const double resumed = _runner->GetEngine().GetTime().RealTime();
    ASSERT_TRUE(PumpUntil([&] { return !Events("place").empty(); }, 30 * 10)) << "the bot never dropped";
    auto choices = Events("bot");
    auto drops = Events("place");
    ASSERT_EQ(choices.size(), 1u);
    // A fresh look of a second once the game goes on, then a drag of 30 frames, released in the next.
    EXPECT_GE(choices[0]["t"].get<double>() - resumed, 1.0 - k_Eps);
    EXPECT_EQ(drops[0]["frame"].get<long>() - choices[0]["frame"].get<long>(), 31);
    EXPECT_EQ(drops[0]["ok"], true);
    EXPECT_EQ(drops[0]["tile"], choices[0]["tile"]);
    EXPECT_EQ(_runner->CloseWindow(), 0);
}

}  // namespace
