// What the tests that open a real window on an X display and drive its pointer with xdotool share.
#pragma once

#include <filesystem>
#include <string>

#include "engine/Math.h"

struct SDL_Window;

namespace skerry_test {

// Empty when a window test may run: SKERRY_WINDOW_TEST=1, DISPLAY set and xdotool installed; else the
// reason to skip. Such a test moves the display's one real pointer, so no two may run at once (they
// are a program of their own whose tests ctest runs one at a time; see tests/CMakeLists.txt).
std::string WindowTestSkipReason();
// Where a window test saves a picture: `dir` / `file`; or, when SKERRY_WINDOW_SHOT is set, that path,
// with "-" and `tag` added to its stem when `tag` is not empty (so tests sharing the variable keep
// a file each: SKERRY_WINDOW_SHOT=/tmp/w.png and tag "game" give /tmp/w-game.png).
std::filesystem::path WindowShotPath(const std::filesystem::path& dir, const std::string& file,
                                     const std::string& tag = "");
// The point of the X screen, "X Y" as xdotool takes it, that shows point `view` of the logical view
// (engine::Screen's size) letterboxed into `window`.
std::string XScreenPoint(SDL_Window* window, engine::Vec2 view);
// The X window id of `window`, as xdotool takes it; empty when SDL cannot say.
std::string XWindowId(SDL_Window* window);
// The size the X server gives `window`, "W x H" as xdotool reports it (what is really on the screen,
// whatever SDL believes); empty when it cannot be had.
std::string XWindowSize(SDL_Window* window);

}  // namespace skerry_test
