// The window's placement as the settings keep it: what comes back, what falls back, and that saving
// writes only what changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Settings.h"
#include "engine/render/Window.h"
#include "support/EngineFixture.h"

using engine::Settings;
using engine::WindowPlacement;

namespace {

TEST(WindowPlacementTest, SavedPlacesComeBackAndOddOnesFallBack) {
    struct Case {
        const char* name;
        const char* file;
        bool hasPosition;
        // `x` and `y` are compared only when `hasPosition` is true; the zeros in the other rows
        // are fillers.
        int x, y, w, h;
        bool fullscreen;
    };
    // Width and height count only as a pair, and so do x and y: a width of 0 discards the good
    // height of 500 as well, giving 540 × 960. A negative x is a valid place.
    const Case cases[] = {
        {"nothing kept", "[]", false, 0, 0, 540, 960, false},
        {"all kept", R"([{"Key": "WINDOW_X", "Value": -20}, {"Key": "WINDOW_Y", "Value": 40},
            {"Key": "WINDOW_WIDTH", "Value": 300}, {"Key": "WINDOW_HEIGHT", "Value": 500},
            {"Key": "FULLSCREEN", "Value": 1}])",
         true, -20, 40, 300, 500, true},
        {"a size of nothing",
         R"([{"Key": "WINDOW_WIDTH", "Value": 0}, {"Key": "WINDOW_HEIGHT", "Value": 500}])", false, 0, 0, 540,
         960, false},
        {"half a size", R"([{"Key": "WINDOW_WIDTH", "Value": 300}])", false, 0, 0, 540, 960, false},
        {"half a position", R"([{"Key": "WINDOW_X", "Value": 10}])", false, 0, 0, 540, 960, false},
        {"fullscreen other than 1", R"([{"Key": "FULLSCREEN", "Value": 7}])", false, 0, 0, 540, 960, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory for each case keeps one case's settings from reaching the next.
        skerry_test::TempDir dir;
        std::ofstream(dir.Path() / "settings.json") << c.file;
        // 540 × 960 is the fallback size, which the rows without a usable size expect back.
        WindowPlacement p = WindowPlacement::Load(Settings::AtFile(dir.Path() / "settings.json"), 540, 960);
        EXPECT_EQ(p.HasPosition, c.hasPosition);
        if (c.hasPosition) {
            EXPECT_EQ(p.X, c.x);
            EXPECT_EQ(p.Y, c.y);
        }
        EXPECT_EQ(p.Width, c.w);
        EXPECT_EQ(p.Height, c.h);
        EXPECT_EQ(p.Fullscreen, c.fullscreen);
    }
}

TEST(WindowPlacementTest, SavingRoundTripsAndLeavesTheFileAloneWhenNothingChanged) {
    skerry_test::TempDir dir;
    const auto file = dir.Path() / "settings.json";
    Settings settings = Settings::AtFile(file);
    // A setting that has nothing to do with the window, to show that Save keeps the others.
    settings.SetInt("MUSIC_ON", 0);
    WindowPlacement p;
    p.HasPosition = true;
    p.X = 12;
    p.Y = 34;
    p.Width = 400;
    p.Height = 700;
    p.Fullscreen = true;
    p.Save(settings);
    // Loaded through a new Settings object, so the values must have reached the file and not just
    // the memory of `settings`.
    WindowPlacement back = WindowPlacement::Load(Settings::AtFile(file), 540, 960);
    EXPECT_TRUE(back.HasPosition);
    EXPECT_EQ(back.X, 12);
    EXPECT_EQ(back.Y, 34);
    EXPECT_EQ(back.Width, 400);
    EXPECT_EQ(back.Height, 700);
    EXPECT_TRUE(back.Fullscreen);
    // The default of -1 tells a lost key from the stored 0.
    EXPECT_EQ(Settings::AtFile(file).GetInt("MUSIC_ON", -1), 0);
    // The same placement again writes nothing: the file keeps its time.
    auto written = std::filesystem::last_write_time(file);
    // An hour back, so that a rewrite would show even where file times are coarse.
    std::filesystem::last_write_time(file, written - std::chrono::hours(1));
    // Read back because the file system may round the time it was given.
    written = std::filesystem::last_write_time(file);
    p.Save(settings);
    EXPECT_EQ(std::filesystem::last_write_time(file), written);
}

}  // namespace
