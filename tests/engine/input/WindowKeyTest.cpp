// A real window on an X display, typed at by xdotool: its keys reach the input queue as the same keys a
// script queues. Runs only when SKERRY_WINDOW_TEST=1 and DISPLAY is set (see support/WindowTests.h).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "engine/SceneObject.h"
#include "engine/input/EventPump.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/render/Window.h"
#include "support/EngineFixture.h"
#include "support/WindowTests.h"

namespace {

using namespace engine;

// Counts, in its frame hook, the frames in which each watched key counted.
class KeyCounter : public Component {
public:
    int F = 0;
    int Escape = 0;
    int Tab = 0;

protected:
    void OnFrame() override {
        F += GetEngine().GetInput()->KeyPressedThisFrame(Input::KeyFromName("F")) ? 1 : 0;
        Escape += GetEngine().GetInput()->KeyPressedThisFrame(Input::KeyFromName("Escape")) ? 1 : 0;
        Tab += GetEngine().GetInput()->KeyPressedThisFrame(Input::KeyFromName("Tab")) ? 1 : 0;
    }
};

class WindowKeyTest : public skerry_test::EngineFixture {};

TEST_F(WindowKeyTest, XdotoolKeysArriveAsTheKeysAScriptQueues) {
    if (std::string why = skerry_test::WindowTestSkipReason(); !why.empty()) GTEST_SKIP() << why;

    Screen::SetSize(540, 960);
    std::string error;
    auto window = Window::Open("Skerry window key test", 540, 960, error);
    ASSERT_TRUE(window) << error;
    // A DISPLAY that names no server gives SDL's off-screen driver, which xdotool cannot reach.
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    Input input(E());
    auto& counter = E().CreateObject("Keys").AddComponent<KeyCounter>();
    auto pump = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            PumpEvents(*window, &input);
            Step();
            SDL_Delay(15);
        }
    };
    pump(20);
    // F held long enough to repeat counts once; then Escape, tapped twice.
    std::string cmd =
        "xdotool search --name '^Skerry window key test$' windowfocus --sync keydown f sleep 0.8 "
        "keyup f sleep 0.1 key Escape sleep 0.1 key Escape";
    std::thread driver([cmd] { (void)std::system(cmd.c_str()); });
    // Enough frames for the whole command, with room to spare.
    pump(150);
    driver.join();
    pump(10);
    EXPECT_EQ(counter.F, 1);
    EXPECT_EQ(counter.Escape, 2);

    // Five quick Tabs typed while the loop looks away (a slow frame) all wait for one look at the
    // window's events; each still counts. (10 ms apart: closer, the display reports a held key.)
    (void)std::system(
        "xdotool search --name '^Skerry window key test$' windowfocus --sync key --delay 10 Tab Tab Tab Tab "
        "Tab");
    pump(10);
    EXPECT_EQ(counter.Tab, 5);

    // The script's road, for comparison: the same count for the same press.
    input.QueueKey(Input::KeyFromName("f"));
    pump(2);
    EXPECT_EQ(counter.F, 2);
}

}  // namespace
