// An OpenGL window on software GL sends only its changed places, and shows what a whole redraw draws.
// It opens real windows, so it runs only when SKERRY_WINDOW_TEST=1 and DISPLAY is set.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/SceneObject.h"
#include "engine/render/RenderFixture.h"
#include "engine/render/Screen.h"
#include "engine/render/SubBufferPresenter.h"
#include "engine/render/Window.h"
#include "support/ScopedEnv.h"
#include "support/WindowTests.h"

// Last: Xlib's macros (None, Status), which SDL_syswm.h brings too, would break the headers above.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using namespace engine;

class SubBufferPresenterTest : public skerry_test::RenderFixture {
protected:
    // The crest drifting over the sea and the troop walking over translucent, overlapping islands.
    void BuildScene() {
        MakeCamera().Background = {0.1f, 0.3f, 0.8f, 1};
        _crest = &AddSprite({-1, 0, 0}, Solid(60, 20, {255, 255, 255, 200}), 1).Object();
        for (int i = 0; i < 8; ++i) {
            Rgba8 c{static_cast<uint8_t>(60 + 20 * i), 200, 40, static_cast<uint8_t>(i % 2 ? 255 : 120)};
            AddSprite({-1.5f + 0.4f * static_cast<float>(i), 0, 0.3f * static_cast<float>(i % 3)},
                      Solid(90, 70, c), 5 + i);
        }
        _troop = &AddSprite({0, 0, 1}, Split(30, 50, {250, 220, 0, 160}, k_Red), 30).Object();
    }
    void Move(int frame) {
        _crest->SetLocalPosition({-1.0f + 0.07f * static_cast<float>(frame), 0, 0.2f});
        _troop->SetLocalPosition({0.5f - 0.05f * static_cast<float>(frame), 0, 2.5f});
    }
    // Hands each waiting event to the window it is for.
    static void Pump(engine::Window& a, engine::Window& b) {
        SDL_Event ev;
        for (int i = 0; i < 1000 && SDL_PollEvent(&ev); ++i)
            (ev.type == SDL_WINDOWEVENT && ev.window.windowID == SDL_GetWindowID(b.Handle()) ? b : a)
                .HandleEvent(ev);
    }
    static SDL_SysWMinfo X11Of(engine::Window& w) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        EXPECT_TRUE(SDL_GetWindowWMInfo(w.Handle(), &info)) << SDL_GetError();
        return info;
    }
    // The whole output of `r` (letterbox bars included, not only the logical view), or nothing.
    static std::vector<uint32_t> BackBuffer(SDL_Renderer* r) {
        int w = 0;
        int h = 0;
        SDL_GetRendererOutputSize(r, &w, &h);
        std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
        int lw = 0;
        int lh = 0;
        SDL_RenderGetLogicalSize(r, &lw, &lh);
        SDL_RenderSetLogicalSize(r, 0, 0);
        SDL_RenderSetViewport(r, nullptr);
        int read = SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), 4 * w);
        SDL_RenderSetLogicalSize(r, lw, lh);
        if (read != 0) pixels.clear();
        return pixels;
    }
    // Pixels where what `shown` shows on the display differs from `reference`'s back buffer, or -1
    // when either cannot be read.
    static int Differences(engine::Window& shown, engine::Window& reference) {
        SDL_SysWMinfo x = X11Of(shown);
        Display* d = x.info.x11.display;
        // Everything the window's renderer sent has reached the server.
        XSync(d, False);
        int w = 0;
        int h = 0;
        SDL_GetRendererOutputSize(shown.Sdl(), &w, &h);
        int rw = 0;
        int rh = 0;
        SDL_GetRendererOutputSize(reference.Sdl(), &rw, &rh);
        if (w != rw || h != rh || w < 1 || h < 1) return -1;
        std::vector<uint32_t> back = BackBuffer(reference.Sdl());
        if (back.empty()) return -1;
        XImage* image = XGetImage(d, x.info.x11.window, 0, 0, static_cast<unsigned>(w),
                                  static_cast<unsigned>(h), AllPlanes, ZPixmap);
        if (!image) return -1;
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int i = 0; i < w; ++i)
                n += (XGetPixel(image, i, y) & 0xffffff) != (back[static_cast<size_t>(y * w + i)] & 0xffffff);
        XDestroyImage(image);
        return n;
    }

    SceneObject* _crest = nullptr;
    SceneObject* _troop = nullptr;
};

TEST_F(SubBufferPresenterTest, TheWindowShowsAWholeRedrawWhileOnlyChangedPlacesAreSent) {
    if (std::string why = skerry_test::WindowTestSkipReason(); !why.empty()) GTEST_SKIP() << why;
    skerry_test::ScopedEnv gl("SDL_RENDER_DRIVER", "opengl");
    engine::Screen::SetSize(540, 960);
    std::string error;
    WindowPlacement left{true, 0, 0, 540, 960, false};
    auto window = engine::Window::Open("Skerry presenter test", 540, 960, left, {}, error);
    ASSERT_TRUE(window) << error;
    if (!DrawsOnSoftwareGl(window->Sdl()))
        GTEST_SKIP() << "this display's GL runs on a GPU: its windows swap";
    SubBufferPresenter* presenter = SubBufferPresenter::Of(window->Sdl());
    ASSERT_NE(presenter, nullptr) << "Mesa's software GL under X copies parts of a back buffer";
    // The reference: the same scene drawn whole, every time, by the same GL in a window beside it, as
    // a window's renderer draws its first picture (into the kept picture, then onto the target).
    WindowPlacement right{true, 600, 0, 540, 960, false};
    auto reference = engine::Window::Open("Skerry presenter reference", 540, 960, right, {}, error);
    ASSERT_TRUE(reference) << error;

    BuildScene();
    Renderer partial(E(), window->Sdl(), {});
    partial.SetDrawEveryFrame(true);
    int frame = 0;
    // Runs a frame; then a new reference renderer draws it whole, `compare` looks, and the reference presents
    // (which lets its GL follow a new size).
    auto run = [&](const std::function<void()>& compare) {
        Move(frame++);
        Pump(*window, *reference);
        Step();
        window->Present();
        Renderer whole(E(), reference->Sdl(), {});
        whole.Render();
        if (compare) compare();
        reference->Present();
        SDL_Delay(10);
    };
    auto runs = [&](int frames) {
        for (int i = 0; i < frames; ++i) run({});
    };
    // Until both windows are on the display and have shown their first picture.
    runs(15);
    // `what`: each of `frames` frames shows what the reference draws whole, and sends only some places.
    auto check = [&](const char* what, int frames) {
        SCOPED_TRACE(what);
        long sentPart = presenter->PartialPresents();
        for (int i = 0; i < frames; ++i)
            run([&] { EXPECT_EQ(Differences(*window, *reference), 0) << "frame " << frame; });
        EXPECT_GE(presenter->PartialPresents() - sentPart, frames - 1);
    };
    check("moving", 6);

    // The display loses the window's picture (another window lay over it) and says so.
    SDL_SysWMinfo x = X11Of(*window);
    Display* d = x.info.x11.display;
    GC gc = XCreateGC(d, x.info.x11.window, 0, nullptr);
    XSetForeground(d, gc, 0);
    XFillRectangle(d, x.info.x11.window, gc, 0, 0, 540, 960);
    XFreeGC(d, gc);
    XEvent expose{};
    expose.xexpose.type = Expose;
    expose.xexpose.window = x.info.x11.window;
    expose.xexpose.width = 540;
    expose.xexpose.height = 960;
    XSendEvent(d, x.info.x11.window, False, ExposureMask, &expose);
    XSync(d, False);
    SDL_Delay(50);
    long wholeBefore = presenter->WholePresents();
    run([&] { EXPECT_EQ(Differences(*window, *reference), 0) << "after the expose"; });
    EXPECT_EQ(presenter->WholePresents(), wholeBefore + 1);
    check("after the expose", 3);

    // Letterboxed at a scale that is not a whole number: the back buffer is made again.
    SDL_SetWindowSize(window->Handle(), 600, 800);
    SDL_SetWindowSize(reference->Handle(), 600, 800);
    SDL_SetWindowPosition(reference->Handle(), 640, 0);
    long swaps = presenter->Swaps();
    runs(20);
    EXPECT_GE(presenter->Swaps(), swaps + 1);
    check("resized", 6);
}

// Where a GL window swaps (a GPU's), the kept picture is a texture copied whole onto the back buffer
// every frame: at a scale that is not whole, its clipped redraws match a whole redraw too.
TEST_F(SubBufferPresenterTest, ASwappedGlWindowsKeptPictureMatchesAWholeRedraw) {
    if (std::string why = skerry_test::WindowTestSkipReason(); !why.empty()) GTEST_SKIP() << why;
    skerry_test::ScopedEnv gl("SDL_RENDER_DRIVER", "opengl");
    engine::Screen::SetSize(540, 960);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // Made by SDL alone: no presenter, so the renderer keeps its picture in a texture.
    SDL_Window* windows[2] = {
        SDL_CreateWindow("Skerry swapped GL", 0, 0, 600, 800, SDL_WINDOW_OPENGL),
        SDL_CreateWindow("Skerry swapped GL reference", 640, 0, 600, 800, SDL_WINDOW_OPENGL)};
    SDL_Renderer* sdl[2] = {windows[0] ? SDL_CreateRenderer(windows[0], -1, 0) : nullptr,
                            windows[1] ? SDL_CreateRenderer(windows[1], -1, 0) : nullptr};
    if (sdl[0] && sdl[1]) {
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(sdl[0], &info);
        EXPECT_STREQ(info.name, "opengl");
        EXPECT_EQ(SubBufferPresenter::Of(sdl[0]), nullptr);
        BuildScene();
        Renderer partial(E(), sdl[0], {});
        partial.SetDrawEveryFrame(true);
        for (int frame = 0; frame < 8; ++frame) {
            Move(frame);
            SDL_PumpEvents();
            Step();
            Renderer whole(E(), sdl[1], {});
            whole.Render();
            std::vector<uint32_t> a = BackBuffer(sdl[0]);
            std::vector<uint32_t> b = BackBuffer(sdl[1]);
            ASSERT_EQ(a.size(), b.size());
            ASSERT_FALSE(a.empty());
            int n = 0;
            for (size_t i = 0; i < a.size(); ++i) n += (a[i] & 0xffffff) != (b[i] & 0xffffff);
            EXPECT_EQ(n, 0) << "frame " << frame;
            SDL_RenderPresent(sdl[0]);
            SDL_RenderPresent(sdl[1]);
        }
        EXPECT_EQ(partial.FullRedraws(), 1);
        EXPECT_EQ(partial.PartialRedraws(), 7);
    } else {
        ADD_FAILURE() << "no GL window: " << SDL_GetError();
    }
    for (int i = 0; i < 2; ++i) {
        if (sdl[i]) SDL_DestroyRenderer(sdl[i]);
        if (windows[i]) SDL_DestroyWindow(windows[i]);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
