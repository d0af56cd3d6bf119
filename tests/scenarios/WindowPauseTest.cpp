// The program's own window loop on an X display, driven by xdotool's keyboard and pointer: Escape
// pauses (the game clock stops, frames go on), Resume lets it run, F11 switches fullscreen, a hidden
// window neither steps nor draws, and the window comes back where it was left. Runs only when
// SKERRY_WINDOW_TEST=1 and DISPLAY is set (see support/WindowTests.h).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <utility>

#include "app/Runner.h"
#include "app/ScreenTargets.h"
#include "engine/Settings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/Window.h"
#include "managers/GameManager.h"
#include "support/EngineFixture.h"
#include "support/GameEngine.h"
#include "support/WindowRun.h"
#include "support/WindowTests.h"
#include "ui/PauseMenu.h"
#include "util/PauseStatus.h"

namespace {

using engine::Screen;
using skerry::GameManager;
using skerry::PauseMenu;

class WindowPauseTest : public ::testing::Test {
protected:
    void TearDown() override {
        _runner.reset();
        Screen::SetFullscreen(false);
    }

    // Window passes until `done` holds or `passes` have run (about 1/30 s each while shown); false if
    // the run ended first.
    bool PumpUntil(const std::function<bool()>& done, int passes) {
        return skerry_test::PumpUntil(*_runner, done, passes);
    }
    void Pump(int passes) {
        PumpUntil([] { return false; }, passes);
    }
    void Xdotool(const std::string& args) {
        std::string cmd = "xdotool " + args;
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    std::string WindowId() { return skerry_test::XWindowId(_runner->GetWindow().Handle()); }
    // The X screen point of a point of the view, through the letterbox.
    std::string ScreenPoint(engine::Vec2 view) {
        return skerry_test::XScreenPoint(_runner->GetWindow().Handle(), view);
    }
    double GameTime() { return _runner->GetEngine().GetTime().GameTime(); }
    long Frames() { return _runner->GetEngine().GetTime().FrameCount(); }
    static bool MenuOpen() { return PauseMenu::OpenMenu() != nullptr; }

    skerry_test::TempDir _dir;
    std::unique_ptr<skerry_app::Runner> _runner;
};

TEST_F(WindowPauseTest, EscapePausesResumeRunsF11FillsTheDisplayAndAHiddenWindowDrawsNothing) {
    if (std::string why = skerry_test::WindowTestSkipReason(); !why.empty()) GTEST_SKIP() << why;

    // Last time the window was left far off every display: it must come back onto one.
    const std::filesystem::path settings = _dir.Path() / "settings.json";
    std::ofstream(settings) << R"([{"Key": "TUTORIAL_DONE", "Value": 1}, {"Key": "WINDOW_X", "Value": 5000},
        {"Key": "WINDOW_Y", "Value": 4000}, {"Key": "WINDOW_WIDTH", "Value": 500}, {"Key": "WINDOW_HEIGHT", "Value": 900}])";
    skerry_app::CommandLine options;
    options.Settings = settings.string();
    options.Seed = 3;
    _runner = std::make_unique<skerry_app::Runner>(options);
    int status = 0;
    ASSERT_TRUE(_runner->OpenWindow(status)) << status;
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    SDL_Window* window = _runner->GetWindow().Handle();
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    SDL_Rect display{};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &display), 0);
    std::printf("  window at (%d, %d), %d x %d, on a display of %d x %d\n", x, y, w, h, display.w, display.h);
    EXPECT_EQ(w, 500);
    EXPECT_EQ(h, 900);
    EXPECT_GE(x, display.x);
    EXPECT_GE(y, display.y);
    EXPECT_LE(x + w, display.x + display.w);
    EXPECT_LE(y + h, display.y + display.h);
    const std::string id = WindowId();
    ASSERT_FALSE(id.empty());
    Xdotool("windowfocus --sync " + id);

    ASSERT_TRUE(PumpUntil([] { return GameManager::s_GameState == skerry::GameState::Explore; }, 30 * 12));
    ASSERT_FALSE(MenuOpen());

    // Escape: the menu opens and the game clock stops, while frames (and the menu) go on.
    Xdotool("key --window " + id + " Escape");
    ASSERT_TRUE(PumpUntil(MenuOpen, 30 * 3)) << "Escape did not open the menu";
    EXPECT_TRUE(skerry::PauseStatus::IsPaused());
    const double frozen = GameTime();
    const long framesAtPause = Frames();
    Pump(30);
    EXPECT_EQ(GameTime(), frozen);
    EXPECT_GE(Frames(), framesAtPause + 25);

    // The mouse presses Resume: the clock runs again.
    engine::Vec2 resume;
    std::string why;
    ASSERT_TRUE(skerry_app::ButtonPoint(_runner->GetEngine(), "Resume", resume, why)) << why;
    Xdotool("mousemove " + ScreenPoint(resume) + " click 1");
    ASSERT_TRUE(PumpUntil([] { return !MenuOpen(); }, 30 * 3)) << "the click did not resume";
    Pump(15);
    EXPECT_FALSE(skerry::PauseStatus::IsPaused());
    EXPECT_GT(GameTime(), frozen + 0.3);

    // F11 fills the display and F11 again gives the window back; Alt+Enter does the same.
    const std::pair<const char*, bool> switches[] = {
        {"F11", true}, {"F11", false}, {"alt+Return", true}, {"alt+Return", false}};
    for (const auto& [keys, full] : switches) {
        Xdotool("key --window " + id + " " + keys);
        ASSERT_TRUE(PumpUntil([&] { return _runner->GetWindow().IsFullscreen() == full; }, 30 * 3)) << keys;
        EXPECT_EQ(Screen::Fullscreen(), full);
        Pump(10);
        SDL_GetWindowSize(window, &w, &h);
        std::printf("  %s: %s, %d x %d\n", keys, full ? "fullscreen" : "window", w, h);
        SDL_Rect whole{};
        SDL_GetDisplayBounds(0, &whole);
        EXPECT_EQ(w, full ? whole.w : 500);
        EXPECT_EQ(h, full ? whole.h : 900);
        // What the X server shows is that size too (with no window manager it answers no fullscreen
        // request by itself), and the picture is drawn at it.
        const std::string shown = std::to_string(w) + " x " + std::to_string(h);
        EXPECT_EQ(skerry_test::XWindowSize(window), shown) << keys;
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(_runner->GetWindow().Sdl(), &ow, &oh);
        EXPECT_EQ(std::to_string(ow) + " x " + std::to_string(oh), shown) << keys;
    }

    // The mouse rests where the menu's Quit will be when hiding the window opens the menu.
    Xdotool("key --window " + id + " Escape");
    ASSERT_TRUE(PumpUntil(MenuOpen, 30 * 3));
    engine::Vec2 quit;
    ASSERT_TRUE(skerry_app::ButtonPoint(_runner->GetEngine(), "Quit", quit, why)) << why;
    Xdotool("key --window " + id + " Escape");
    ASSERT_TRUE(PumpUntil([] { return !MenuOpen(); }, 30 * 3));
    Xdotool("mousemove " + ScreenPoint(quit));
    Pump(3);

    // Hidden, the loop neither steps nor draws; it only waits for the window to come back.
    Pump(5);
    const long framesShown = Frames();
    const long rendersShown = _runner->GetRenderer().RenderCount();
    const long shownFramesShown = _runner->ShownFrames();
    Xdotool("windowunmap --sync " + id);
    ASSERT_TRUE(PumpUntil([&] { return !_runner->GetWindow().Shown(); }, 30)) << "the window never hid";
    const long framesHidden = Frames();
    const long rendersHidden = _runner->GetRenderer().RenderCount();
    const long shownFramesHidden = _runner->ShownFrames();
    // At most one frame between the unmap and its event reaching the loop.
    EXPECT_LE(framesHidden - framesShown, 3);
    Pump(8);
    EXPECT_EQ(Frames(), framesHidden);
    EXPECT_EQ(_runner->GetRenderer().RenderCount(), rendersHidden);
    EXPECT_EQ(_runner->ShownFrames(), shownFramesHidden);
    std::printf("  hidden: %ld frames and %ld drawings before the unmap, none in 8 passes after it\n",
                framesHidden - framesShown, rendersHidden - rendersShown);
    EXPECT_LE(shownFramesHidden - shownFramesShown, 3);
    Xdotool("windowmap --sync " + id);
    ASSERT_TRUE(PumpUntil([&] { return Frames() > framesHidden + 5; }, 30 * 3))
        << "the window never came back";
    // Coming back, the player finds the game paused behind the menu, where they left it, with one
    // button lit: the focused Resume, not also the Quit under the resting mouse.
    EXPECT_TRUE(MenuOpen());
    EXPECT_GT(_runner->GetRenderer().RenderCount(), rendersHidden);
    int lit = 0;
    for (engine::Button* b : PauseMenu::s_Instance->Buttons())
        lit += b->CurrentLook() == engine::Button::Look::Highlighted;
    EXPECT_EQ(lit, 1);
    EXPECT_EQ(PauseMenu::s_Instance->QuitButton->CurrentLook(), engine::Button::Look::Normal);

    // Up wraps round to Quit and Return presses it: the run ends and keeps the window's place.
    Xdotool("windowfocus --sync " + id);
    Xdotool("key --window " + id + " Up Return");
    EXPECT_FALSE(PumpUntil([] { return false; }, 30 * 3)) << "Quit did not end the run";
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(_runner->CloseWindow(), 0);
    engine::Settings kept = engine::Settings::AtFile(settings);
    EXPECT_EQ(kept.GetInt("WINDOW_X", -1), x);
    EXPECT_EQ(kept.GetInt("WINDOW_Y", -1), y);
    EXPECT_EQ(kept.GetInt("WINDOW_WIDTH", -1), w);
    EXPECT_EQ(kept.GetInt("WINDOW_HEIGHT", -1), h);
    EXPECT_EQ(kept.GetInt("FULLSCREEN", -1), 0);
}

}  // namespace
