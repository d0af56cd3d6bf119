// The display and sound flags of the command line: --fullscreen, --window, --disable-music and
// --disable-sfx, their conflicts, the help, and what a run with them does and leaves alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "support/EngineFixture.h"
#include "support/RunProgram.h"

using skerry_test::ReadAll;
using skerry_test::RunSkerry;
using skerry_test::TempDir;

namespace {

// Each row is parsed into a fresh CommandLine, so no flag carries over from one row to the next. A
// refused row is checked only by its message, an accepted one only by the resulting options, and
// the help text is searched once at the end.
TEST(WindowFlagsTest, TheFlagsParseAndTheirConflictIsNamed) {
    struct Case {
        std::vector<const char*> args;
        bool ok;
        int fullscreen;  // -1 unset, 0 window, 1 fullscreen
        bool noMusic, noSfx;
        const char* error;  // part of the message when refused
    };
    const Case cases[] = {
        {{}, true, -1, false, false, ""},
        {{"--fullscreen"}, true, 1, false, false, ""},
        {{"--window"}, true, 0, false, false, ""},
        {{"--fullscreen", "--fullscreen"}, true, 1, false, false, ""},
        {{"--disable-music"}, true, -1, true, false, ""},
        {{"--disable-sfx", "--window"}, true, 0, false, true, ""},
        {{"--window", "--fullscreen"}, false, -1, false, false, "--fullscreen and --window"},
        {{"--fullscreen", "--window"}, false, -1, false, false, "--fullscreen and --window"},
        {{"--disable-sound"}, false, -1, false, false, "unknown option \"--disable-sound\""},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"skerry"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        skerry_app::CommandLine options;
        std::string error;
        bool ok = skerry_app::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), options, error);
        // The first row has no arguments, and front() on an empty vector is undefined, so that row
        // gets a label of its own.
        std::string what = c.args.empty() ? "(none)" : c.args.front();
        ASSERT_EQ(ok, c.ok) << what << ": " << error;
        if (!ok) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            // The fullscreen, noMusic and noSfx columns of a refused row are never compared; their
            // values there are only fillers.
            continue;
        }
        // Whether a value is set is tested before it is read, which keeps three states apart: no
        // flag gives -1, --window gives 0 and --fullscreen gives 1.
        EXPECT_EQ(options.Fullscreen ? (*options.Fullscreen ? 1 : 0) : -1, c.fullscreen) << what;
        EXPECT_EQ(options.DisableMusic, c.noMusic) << what;
        EXPECT_EQ(options.DisableSfx, c.noSfx) << what;
    }
    std::string help = skerry_app::HelpText();
    for (const char* flag : {"--fullscreen", "--window", "--disable-music", "--disable-sfx"})
        EXPECT_NE(help.find(flag), std::string::npos) << flag;
}

TEST(WindowFlagsTest, DisabledSoundIsSilentForTheRunAndLeavesTheStoredChoice) {
    TempDir dir;
    auto settings = dir.Path() / "settings.json";
    // Both sounds are stored as on, so silence in the second run can come only from the flags.
    const std::string stored = R"([{"Key": "MUSIC_ON", "Value": 1}, {"Key": "SOUND_ON", "Value": 1}])";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // program starts.
    std::ofstream(settings) << stored;
    auto count = [](const nlohmann::json& report, const char* kind) {
        int n = 0;
        for (const auto& e : report["events"]) n += e["kind"] == kind;
        return n;
    };
    // The same run with and without the flags: the music starts and the ship's sounds play only without.
    for (bool disabled : {false, true}) {
        auto out = dir.Path() / "report.json";
        std::string flags = disabled ? " --disable-music --disable-sfx --fullscreen" : "";
        auto run = RunSkerry("--headless --seconds 5 --settings " + settings.string() + " --out " +
                             out.string() + flags);
        ASSERT_EQ(run.status, 0) << run.output;
        nlohmann::json report = nlohmann::json::parse(ReadAll(out));
        SCOPED_TRACE(disabled ? "disabled" : "plain");
        // This checks both ways: the plain run needs at least one music event (false == false),
        // the disabled run exactly none (true == true).
        EXPECT_EQ(count(report, "music") == 0, disabled);
        EXPECT_EQ(count(report, "sound") == 0, disabled);
        EXPECT_EQ(report["final"]["fullscreen"], disabled);
        // The comparison is of the raw text, so even a rewrite with the same values but other
        // spacing would fail.
        EXPECT_EQ(ReadAll(settings), stored);
    }
}

}  // namespace
