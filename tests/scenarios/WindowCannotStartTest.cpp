// The real program with an assets folder it cannot start from, on an X display: it says why in a
// message box, in plain words, and exits 3 once the box is closed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

#include <SDL.h>
#include <SDL_image.h>

#include "support/EngineFixture.h"
#include "support/RunProgram.h"
#include "support/WindowTests.h"

// Last: Xlib's macros (None, Status) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* k_Title = "Skerry cannot start";

// The top-level window with that title, or 0.
Window FindByTitle(Display* d, const char* title) {
    Window root = DefaultRootWindow(d);
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(d, root, &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        // SDL names its boxes in UTF-8, which XFetchName does not read.
        XTextProperty name{};
        if (XGetWMName(d, children[i], &name) && name.value) {
            if (std::string(reinterpret_cast<const char*>(name.value), name.nitems) == title)
                found = children[i];
            XFree(name.value);
        }
    }
    if (children) XFree(children);
    return found;
}

}  // namespace

TEST(WindowCannotStartTest, AMissingMapIsSaidInAMessageBoxAndTheProgramExitsThree) {
    if (std::string why = skerry_test::WindowTestSkipReason(); !why.empty()) GTEST_SKIP() << why;
    skerry_test::TempDir dir;
    const fs::path assets = dir.Path() / "assets";
    skerry_test::ShareAssets(SKERRY_TEST_ASSETS, assets);
    fs::remove(assets / "Map" / "Map_Start.json");
    // Bounded by timeout(1): should the box never close, the program still ends.
    auto run = std::async(std::launch::async, [&] {
        return skerry_test::RunSkerry("--assets " + assets.string(), {}, "timeout 30");
    });

    Display* d = XOpenDisplay(nullptr);
    ASSERT_TRUE(d);
    Window box = 0;
    for (int i = 0; i < 100 && !box; ++i) {  // up to 10 s for the program to start
        if (run.wait_for(std::chrono::milliseconds(100)) == std::future_status::ready) break;
        box = FindByTitle(d, k_Title);
    }
    if (!box) {
        XCloseDisplay(d);
        auto r = run.get();
        FAIL() << "no message box; exit " << r.status << "\n" << r.output;
    }
    // Give it a moment to draw, then read what it shows: light text on its dark face.
    XWindowAttributes at{};
    int lit = 0;
    for (int i = 0; i < 50 && lit < 500; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!XGetWindowAttributes(d, box, &at) || at.map_state != IsViewable) continue;
        XImage* image = XGetImage(d, box, 0, 0, at.width, at.height, AllPlanes, ZPixmap);
        if (!image) continue;
        lit = 0;
        SDL_Surface* shot =
            SDL_CreateRGBSurfaceWithFormat(0, at.width, at.height, 32, SDL_PIXELFORMAT_RGBA32);
        for (int y = 0; y < at.height; ++y)
            for (int x = 0; x < at.width; ++x) {
                unsigned long p = XGetPixel(image, x, y);
                Uint8 r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
                lit += r > 180 && g > 180 && b > 180;
                if (shot)
                    static_cast<Uint32*>(shot->pixels)[y * shot->pitch / 4 + x] =
                        SDL_MapRGBA(shot->format, r, g, b, 255);
            }
        XDestroyImage(image);
        if (shot) {
            IMG_SavePNG(shot,
                        skerry_test::WindowShotPath(dir.Path(), "cannot-start.png", "cannot-start").c_str());
            SDL_FreeSurface(shot);
        }
    }
    XCloseDisplay(d);
    EXPECT_GE(lit, 500) << "the box shows no text";
    // Return presses its one button.
    std::system(("xdotool key --window " + std::to_string(box) + " Return").c_str());
    ASSERT_EQ(run.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the box did not close";
    auto r = run.get();
    EXPECT_EQ(r.status, 3) << r.output;
    EXPECT_NE(r.output.find("the game cannot start: " + (assets / "Map" / "Map_Start.json").string()),
              std::string::npos)
        << r.output;
}
