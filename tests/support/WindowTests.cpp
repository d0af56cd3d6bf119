// Window test helpers.
#include "support/WindowTests.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/render/Screen.h"

// Last: X11's headers define short macros (None, Status) that clash with names above.
#include <SDL_syswm.h>

namespace skerry_test {

std::string WindowTestSkipReason() {
    const char* wanted = std::getenv("SKERRY_WINDOW_TEST");
    const char* display = std::getenv("DISPLAY");
    // The null check comes first because building a std::string from a null pointer is undefined;
    // an empty DISPLAY counts as unset.
    if (!wanted || std::string(wanted) != "1" || !display || !*display)
        return "set SKERRY_WINDOW_TEST=1 and DISPLAY to run against a real (virtual) display";
    // The shell's exit status is the answer: `command -v` gives non-zero when it finds no such
    // program.
    if (std::system("command -v xdotool >/dev/null") != 0) return "xdotool is not installed";
    return "";
}

std::filesystem::path WindowShotPath(const std::filesystem::path& dir, const std::string& file,
                                     const std::string& tag) {
    const char* keep = std::getenv("SKERRY_WINDOW_SHOT");
    if (!keep || !*keep) return dir / file;
    std::filesystem::path p(keep);
    if (tag.empty()) return p;
    // An extension in the variable stays last, and a bare file name has an empty parent, so the
    // result stays relative.
    return p.parent_path() / (p.stem().string() + "-" + tag + p.extension().string());
}

std::string XScreenPoint(SDL_Window* window, engine::Vec2 view) {
    int wx = 0, wy = 0, ww = 0, wh = 0;
    SDL_GetWindowPosition(window, &wx, &wy);
    SDL_GetWindowSize(window, &ww, &wh);
    const auto width = static_cast<float>(engine::Screen::Width());
    const auto height = static_cast<float>(engine::Screen::Height());
    // The smaller ratio lets the whole view fit, and the spare room is split evenly. A 540 × 960
    // view in a 1280 × 1024 window gets scale 1.0667 and is 576 wide, so left is 352, top is 0 and
    // view point (270, 480) lands at (640, 512) in the window.
    float scale = std::min(static_cast<float>(ww) / width, static_cast<float>(wh) / height);
    float left = (static_cast<float>(ww) - width * scale) * 0.5f;
    float top = (static_cast<float>(wh) - height * scale) * 0.5f;
    return std::to_string(wx + std::lround(left + view.x * scale)) + " " +
           std::to_string(wy + std::lround(top + view.y * scale));
}

std::string XWindowId(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL reads the version to learn which struct layout the caller was built with, so it must be
    // set before the query.
    SDL_VERSION(&info.version);
    // `info.info` is a union, so its x11 member may be read only once the subsystem is known to be
    // X11.
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return "";
    return std::to_string(static_cast<unsigned long>(info.info.x11.window));
}

std::string XWindowSize(SDL_Window* window) {
    const std::string id = XWindowId(window);
    if (id.empty()) return "";
    FILE* out = popen(("xdotool getwindowgeometry " + id + " 2>/dev/null").c_str(), "r");
    if (!out) return "";
    std::string text;
    char buffer[256];
    for (int i = 0; i < 16 && std::fgets(buffer, sizeof buffer, out); ++i) text += buffer;
    pclose(out);
    // "Window 123\n  Position: 0,0 (screen: 0)\n  Geometry: 1280x1024\n"
    const std::string key = "Geometry: ";
    const size_t at = text.find(key);
    if (at == std::string::npos) return "";
    std::string size = text.substr(at + key.size());
    // Cuts at the end of the line, leaving "1280x1024", which is returned as "1280 x 1024".
    size = size.substr(0, size.find_first_of(" \n"));
    const size_t x = size.find('x');
    return x == std::string::npos ? "" : size.substr(0, x) + " x " + size.substr(x + 1);
}

}  // namespace skerry_test
