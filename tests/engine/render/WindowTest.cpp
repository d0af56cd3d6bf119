// A real window on an X display, driven by xdotool: drags arrive at a world object and the frame shows.
// It moves the display's real pointer, so it runs only when SKERRY_WINDOW_TEST=1 and DISPLAY is set
// (scripts/test.sh starts an Xvfb for it when there is no display).
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/SceneObject.h"
#include "engine/input/EventPump.h"
#include "engine/input/Input.h"
#include "engine/input/PointerTarget.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/SubBufferPresenter.h"
#include "engine/render/Window.h"
#include "engine/ui/InterfacePass.h"
#include "support/EngineFixture.h"
#include "support/ScopedEnv.h"
#include "support/WindowTests.h"

namespace {

using namespace engine;

class DragLog : public Component, public PointerHandler {
public:
    std::vector<std::pair<std::string, Vec2>> Calls;
    void OnBeginDrag(const PointerEvent& e) override { Calls.push_back({"begin", e.Position}); }
    void OnDrag(const PointerEvent& e) override { Calls.push_back({"drag", e.Position}); }
    void OnEndDrag(const PointerEvent& e) override { Calls.push_back({"end", e.Position}); }
};

class WindowTest : public skerry_test::EngineFixture {};

TEST_F(WindowTest, XdotoolDragReachesAPickableObject) {
    if (std::string why = skerry_test::WindowTestSkipReason(); !why.empty()) GTEST_SKIP() << why;

    Screen::SetSize(540, 960);
    std::string error;
    auto window = Window::Open("Skerry window test", 540, 960, error);
    ASSERT_TRUE(window) << error;
    // A DISPLAY that names no server gives SDL's off-screen driver, which xdotool cannot reach.
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    Input input(E());
    Renderer renderer(E(), window->Sdl(), {InterfaceDrawPass(E())});
    renderer.SetDrawEveryFrame(true);

    SceneObject& cam = E().CreateObject("Camera");
    cam.SetLocalPosition({0, 10, 0});
    auto& camera = cam.AddComponent<Camera>();
    camera.OrthographicSize = 4.8f;
    camera.Background = {0.24f, 0.65f, 0.85f, 1};
    SceneObject& piece = E().CreateObject("Piece");
    piece.AddComponent<PointerTarget>();
    std::vector<uint8_t> px(100 * 100 * 4, 255);
    auto& sprite = piece.AddComponent<SpriteRenderer>();
    sprite.SetSprite(std::make_shared<Sprite>("white", Texture::FromPixels(100, 100, px),
                                              IntRect{0, 0, 100, 100}, Vec2{0.5f, 0.5f}, 100));
    sprite.Color = {1, 0.5f, 0, 1};
    auto& log = piece.AddComponent<DragLog>();

    int wx = 0;
    int wy = 0;
    auto pump = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            PumpEvents(*window, &input);
            Step();
            window->Present();
            SDL_Delay(15);
        }
    };
    pump(20);
    SDL_GetWindowPosition(window->Handle(), &wx, &wy);
    auto at = [&](int x, int y) { return std::to_string(wx + x) + " " + std::to_string(wy + y); };
    // Down on the piece at the screen's centre, three moves, up 150 pixels to the right and 100 up.
    std::string cmd = "xdotool mousemove " + at(270, 480) + " sleep 0.2 mousedown 1 sleep 0.1 mousemove " +
                      at(300, 460) + " sleep 0.1 mousemove " + at(360, 420) + " sleep 0.1 mousemove " +
                      at(420, 380) + " sleep 0.1 mouseup 1";
    std::thread driver([cmd] { (void)std::system(cmd.c_str()); });
    pump(90);
    driver.join();
    pump(10);

    // Resized to a wide window, the view is letterboxed and the pointer still reads in view pixels.
    SDL_SetWindowSize(window->Handle(), 900, 700);
    pump(20);
    SDL_GetWindowPosition(window->Handle(), &wx, &wy);
    float scale = std::min(900.0f / 540, 700.0f / 960);
    int left = static_cast<int>(450 - 170 * scale);  // 100 view pixels from the left edge
    (void)std::system(
        ("xdotool mousemove " + std::to_string(wx + left) + " " + std::to_string(wy + 350)).c_str());
    pump(20);
    EXPECT_NEAR(input.PointerPosition().x, 100, 2);
    EXPECT_NEAR(input.PointerPosition().y, 480, 2);
    std::filesystem::path shot = skerry_test::WindowShotPath(_dir.Path(), "window.png");
    EXPECT_TRUE(renderer.SavePng(shot, error)) << error;

    ASSERT_GE(log.Calls.size(), 3u);
    EXPECT_EQ(log.Calls.front().first, "begin");
    EXPECT_EQ(log.Calls.back().first, "end");
    EXPECT_NEAR(log.Calls.back().second.x, 420, 2);
    EXPECT_NEAR(log.Calls.back().second.y, 380, 2);
    for (const auto& [what, where] : log.Calls)
        std::printf("  %s at (%.0f, %.0f)\n", what.c_str(), static_cast<double>(where.x),
                    static_cast<double>(where.y));
}

TEST_F(WindowTest, SoftwareGlGivesWayToSdlsOwnRendererUnlessTheUserNamesADriver) {
    if (std::string why = skerry_test::WindowTestSkipReason(); !why.empty()) GTEST_SKIP() << why;
    Screen::SetSize(540, 960);
    // The renderer a window gets with SDL_RENDER_DRIVER set to `driver` (unset when null), and
    // whether that renderer's GL runs on the processor.
    auto open = [](const char* driver, bool& softwareGl) {
        skerry_test::ScopedEnv env("SDL_RENDER_DRIVER",
                                   driver ? std::optional<std::string>(driver) : std::nullopt);
        std::string error;
        auto window = Window::Open("Skerry renderer test", 540, 960, error);
        if (!window) return "no window: " + error;
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(window->Sdl(), &info) != 0) return std::string(SDL_GetError());
        softwareGl = DrawsOnSoftwareGl(window->Sdl());
        return std::string(info.name);
    };
    bool softwareGl = false;
    ASSERT_EQ(open("opengl", softwareGl), "opengl");
    bool ignored = false;
    EXPECT_EQ(open("software", ignored), "software");
    // Xvfb's GL is Mesa's, on the processor; a display with a GPU keeps its GL.
    EXPECT_EQ(open(nullptr, ignored), softwareGl ? "software" : "opengl");
}

TEST_F(WindowTest, TheDefaultPathTakesSdlsRendererWithoutLoadingSoftwareGlIntoTheGame) {
    // Whether the display's GL runs on the processor is asked in a child process: the game's own
    // never maps Mesa's rasteriser or its compiler. Alone in its process (as ctest runs each test),
    // before anything else here opens GL.
    if (std::string why = skerry_test::WindowTestSkipReason(); !why.empty()) GTEST_SKIP() << why;
    Screen::SetSize(540, 960);
    skerry_test::ScopedEnv env("SDL_RENDER_DRIVER", std::nullopt);
    std::string error;
    auto window = Window::Open("Skerry default path test", 540, 960, error);
    ASSERT_TRUE(window) << error;
    SDL_RendererInfo info{};
    ASSERT_EQ(SDL_GetRendererInfo(window->Sdl(), &info), 0) << SDL_GetError();
    if (std::string(info.name) != "software") GTEST_SKIP() << "this display's GL is a GPU's";
    std::ifstream maps("/proc/self/maps");
    std::string line;
    int mapped = 0;
    for (int i = 0; i < 100000 && std::getline(maps, line); ++i)
        if (line.find("libLLVM") != std::string::npos || line.find("_dri.so") != std::string::npos) {
            ADD_FAILURE() << line;
            ++mapped;
        }
    EXPECT_EQ(mapped, 0);
}

TEST(SoftwareGlThreadsTest, NoneForASmallScreenAFewForACommonOneMoreForABigOneNeverMoreThanTheCores) {
    struct Case {
        long long pixels;
        int cores;
        int threads;
    };
    const Case cases[] = {
        {1280LL * 1024, 16, 0},     {1600LL * 1000, 16, 0},
        {1600LL * 1000 + 1, 16, 2}, {1920LL * 1080, 16, 2},
        {1920LL * 1200, 16, 3},     {2560LL * 1600, 16, 4},
        {3840LL * 2160, 16, 8},     {3840LL * 2160, 4, 4},
        {1920LL * 1080, 1, 1},      {0, 16, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SoftwareGlThreads(c.pixels, c.cores), c.threads)
            << c.pixels << " pixels, " << c.cores << " cores";
}

// The threads of this process that Mesa's llvmpipe draws with.
int RasteriserThreads() {
    int n = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name.rfind("llvmpipe", 0) == 0) ++n;
    }
    return n;
}

TEST_F(WindowTest, GlOnTheProcessorDrawsWithTheChosenThreadsUnlessTheUserCountsThem) {
    if (std::string why = skerry_test::WindowTestSkipReason(); !why.empty()) GTEST_SKIP() << why;
    Screen::SetSize(540, 960);
    skerry_test::ScopedEnv driver("SDL_RENDER_DRIVER", "opengl");
    // The rasteriser threads a GL window starts with LP_NUM_THREADS set to `count` (unset when null).
    auto threadsWith = [](const char* count, bool& llvmpipe) {
        skerry_test::ScopedEnv env("LP_NUM_THREADS",
                                   count ? std::optional<std::string>(count) : std::nullopt);
        std::string error;
        auto window = Window::Open("Skerry thread test", 540, 960, error);
        EXPECT_TRUE(window) << error;
        llvmpipe = window && DrawsOnSoftwareGl(window->Sdl());
        return RasteriserThreads();
    };
    bool llvmpipe = false;
    // Another rasteriser on the processor starts no threads however many it is given.
    const int counted = threadsWith("3", llvmpipe);
    if (!llvmpipe || counted == 0) GTEST_SKIP() << "this display's GL is not Mesa's llvmpipe";
    EXPECT_EQ(counted, 3);
    const int chosen = threadsWith(nullptr, llvmpipe);
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    long long largest = 0;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i)
        if (SDL_Rect b{}; SDL_GetDisplayBounds(i, &b) == 0) largest = std::max(largest, 1LL * b.w * b.h);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    EXPECT_EQ(chosen, SoftwareGlThreads(largest, SDL_GetCPUCount()));
}

}  // namespace
