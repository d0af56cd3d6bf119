// Whole runs recorded with --record and replayed from the recording with --script: the same game.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/EngineFixture.h"
#include "support/Files.h"
#include "support/Reports.h"
#include "support/RunProgram.h"
#include "support/ScopedEnv.h"

namespace {

using skerry_test::ReadAll;
using skerry_test::RunSkerry;
using skerry_test::TempDir;

// The report without the bot's "bot" events: the bot's notes of its own choices, which a replay of its
// input alone has no bot to write.
nlohmann::json WithoutBotNotes(nlohmann::json report) {
    nlohmann::json kept = nlohmann::json::array();
    for (auto& e : report["events"])
        if (e["kind"] != "bot") kept.push_back(std::move(e));
    report["events"] = std::move(kept);
    return report;
}

// A bot's game recorded and then replayed with no bot: its drags and presses went through the input
// queue, so the recording plays the same game, to the same report. Ties between its choices are broken
// by dice of its own: were they the game's, the replay would throw the game's dice differently from
// the first tie on. The start travels in the recording too: an island further on, the effects off, and
// the stored settings the run read (its best run and its music switch).
TEST(ReplayTest, ABotsGameRecordedPlaysAgainFromItsRecordingAlone) {
    TempDir dir;
    const auto settings = dir.Path() / "settings.json";
    for (const std::string args : {"--seed 9", "--seed 6", "--seed 4 --island 2 --disable-sfx"}) {
        SCOPED_TRACE(args);
        std::ofstream(settings, std::ios::trunc)
            << R"([{"Key": "MUSIC_ON", "Value": 0}, {"Key": "BEST_RUN", "Value": 5}, {"Key": "TUTORIAL_DONE", "Value": 1}])";
        const auto record = dir.Path() / "game.json";
        const auto played = dir.Path() / "played.json";
        const auto replayed = dir.Path() / "replayed.json";
        auto run = RunSkerry("--headless --autoplay " + args + " --settings " + settings.string() +
                             " --record " + record.string() + " --out " + played.string());
        ASSERT_EQ(run.status, 0) << run.output;
        run = RunSkerry("--headless --script " + record.string() + " --out " + replayed.string());
        ASSERT_EQ(run.status, 0) << run.output;
        const nlohmann::json first = nlohmann::json::parse(ReadAll(played));
        const nlohmann::json again = nlohmann::json::parse(ReadAll(replayed));
        // A whole game, to its panel, with the stored settings in force.
        EXPECT_EQ(first["final"]["panel"]["open"], true);
        EXPECT_EQ(first["final"]["music"], false);
        EXPECT_EQ(first["final"]["tutorialDone"], true);
        EXPECT_GE(first["final"]["bestRun"].get<int>(), 5);
        EXPECT_FALSE(again["events"].empty());
        EXPECT_EQ(skerry_test::ReportDifference(WithoutBotNotes(first), again), "");
    }
}

// A window run writes its report as a headless one does, and its recording replays headless to that
// report: the bot's drags in the window are recorded like a player's, and the stored settings and the
// window's placement (left filling the display), which a headless run never reads, travel in the
// recording. SDL's invisible driver stands in for a display; the run lasts its seven seconds of real time.
TEST(ReplayTest, AWindowRunsReportIsTheReportOfItsRecordingReplayed) {
    TempDir dir;
    const auto settings = dir.Path() / "settings.json";
    std::ofstream(settings) << R"([{"Key": "FULLSCREEN", "Value": 1}, {"Key": "MUSIC_ON", "Value": 0}])";
    const auto record = dir.Path() / "window.script.json";
    const auto played = dir.Path() / "window.json";
    const auto replayed = dir.Path() / "replayed.json";
    {
        skerry_test::ScopedEnv display("DISPLAY", ":1999");
        skerry_test::ScopedEnv driver("SDL_VIDEODRIVER", "offscreen");
        auto run = RunSkerry("--autoplay --seed 2 --seconds 7 --settings " + settings.string() +
                             " --record " + record.string() + " --out " + played.string());
        ASSERT_EQ(run.status, 0) << run.output;
    }
    auto run = RunSkerry("--headless --script " + record.string() + " --out " + replayed.string());
    ASSERT_EQ(run.status, 0) << run.output;
    const nlohmann::json script = nlohmann::json::parse(ReadAll(record));
    EXPECT_EQ(script["fullscreen"], true);
    EXPECT_EQ(script["settings"], nlohmann::json({{"FULLSCREEN", 1}, {"MUSIC_ON", 0}}));
    const nlohmann::json first = nlohmann::json::parse(ReadAll(played));
    EXPECT_EQ(first["final"]["fullscreen"], true);
    EXPECT_EQ(first["final"]["music"], false);
    int placed = 0;
    for (const auto& e : first["events"]) placed += e["kind"] == "place" && e["ok"] == true ? 1 : 0;
    EXPECT_EQ(placed, 1);
    EXPECT_EQ(skerry_test::ReportDifference(WithoutBotNotes(first), nlohmann::json::parse(ReadAll(replayed))),
              "");
}

}  // namespace
