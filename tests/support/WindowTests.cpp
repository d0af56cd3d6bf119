// Window test helpers.
#include "support/WindowTests.h"

#include <cstdlib>

namespace skerry_test {

// Decides from the environment whether window tests can run and where their pictures go. The cheap
// variable checks come first, so no shell is started to look for xdotool unless the tests were
// asked for.
std::string WindowTestSkipReason() {
    const char* wanted = std::getenv("SKERRY_WINDOW_TEST");
    const char* display = std::getenv("DISPLAY");
    if (!wanted || std::string(wanted) != "1" || !display || !*display)
        return "set SKERRY_WINDOW_TEST=1 and DISPLAY to run against a real (virtual) display";
    if (std::system("command -v xdotool >/dev/null") != 0) return "xdotool is not installed";
    return "";
}

std::filesystem::path WindowShotPath(const std::filesystem::path& dir, const std::string& file,
                                     const std::string& tag) {
    const char* keep = std::getenv("SKERRY_WINDOW_SHOT");
    // A variable set to an empty string counts as not set.
    if (!keep || !*keep) return dir / file;
    std::filesystem::path p(keep);
    if (tag.empty()) return p;
    return p.parent_path() / (p.stem().string() + "-" + tag + p.extension().string());
}

}  // namespace skerry_test
