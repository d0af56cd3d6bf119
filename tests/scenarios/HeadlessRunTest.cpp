// Whole runs of the real program, headless: report contents, determinism, and bad input.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Runner.h"
#include "support/EngineFixture.h"
#include "support/RunProgram.h"

using skerry_test::ReadAll;
using skerry_test::RunResult;
using skerry_test::RunSkerry;
using skerry_test::TempDir;

namespace {

// Both runs share one script and differ only in the output path, so comparing the raw text before
// parsing catches a change in key order or number format as well as in values.
TEST(HeadlessRunTest, ScriptedRunWritesSnapshotsAndIsByteIdenticalForOneSeed) {
    TempDir dir;
    auto script = dir.Path() / "s.json";
    // The stream is a temporary, so the script is flushed and closed at the end of this statement,
    // before the program starts. Its actions stand out of time order, 1.5 before 0, so each must
    // be taken by its time and not by its place.
    std::ofstream(script)
        << R"({"seed": 3, "seconds": 2, "actions": [{"at": 1.5, "snapshot": "mid"}, {"at": 0, "snapshot": "start"}]})";
    auto a = dir.Path() / "a.json";
    auto b = dir.Path() / "b.json";
    ASSERT_EQ(RunSkerry("--headless --script " + script.string() + " --out " + a.string()).status, 0);
    ASSERT_EQ(RunSkerry("--headless --script " + script.string() + " --out " + b.string()).status, 0);
    std::string text = ReadAll(a);
    EXPECT_EQ(text, ReadAll(b));
    auto report = nlohmann::json::parse(text);
    EXPECT_EQ(report["version"], 1);
    EXPECT_EQ(report["seed"], 3);
    // Frames come at 30 a second: 2 seconds make 60, and the snapshot at 1.5 falls on frame 45.
    // The one at 0 is taken before any frame has run.
    EXPECT_EQ(report["frames"], 60);
    EXPECT_EQ(report["snapshots"]["mid"]["t"], 1.5);
    EXPECT_EQ(report["snapshots"]["mid"]["frame"], 45);
    EXPECT_EQ(report["snapshots"]["start"]["frame"], 0);
    EXPECT_EQ(report["final"]["t"], 2.0);
    EXPECT_EQ(report["final"]["scene"], "1_Game");
    // The run opens on the boot screen, which opens the game.
    EXPECT_EQ(report["snapshots"]["start"]["scene"], "0_Boot");
    // Stops the test here if there are too few events for the lookups below. The two scene changes
    // must come first, in this order.
    ASSERT_GE(report["events"].size(), 2u);
    EXPECT_EQ(report["events"][0]["kind"], "scene");
    EXPECT_EQ(report["events"][0]["name"], "0_Boot");
    EXPECT_EQ(report["events"][1]["kind"], "scene");
    EXPECT_EQ(report["events"][1]["name"], "1_Game");

    // The command line beats the script.
    ASSERT_EQ(
        RunSkerry("--headless --seed 9 --seconds 1 --script " + script.string() + " --out " + a.string())
            .status,
        0);
    // This run wrote over the first report. One second gives 30 frames where the script's 2 would
    // give 60, and the script's snapshot at 1.5, now past the end, must not make the run fail.
    report = nlohmann::json::parse(ReadAll(a));
    EXPECT_EQ(report["seed"], 9);
    EXPECT_EQ(report["frames"], 30);
}

// GCC 12 misreads libstdc++'s inlined string copies here as overlapping (-Wrestrict false positive).
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
// A snapshot after every frame of the boot screen: empty while the assets load, then a second of fill
// to 100%, shown for one frame, then the game scene.
TEST(HeadlessRunTest, TheBootScreenFillsOverASecondThenOpensTheGame) {
    TempDir dir;
    // 1.3 seconds are 39 frames, so the last snapshot, at 38 / 30 = 1.267 seconds, still falls
    // inside the run.
    nlohmann::json script = {{"seconds", 1.3}, {"actions", nlohmann::json::array()}};
    const int frames = 38;
    // Adding 100 gives f100 to f138, distinct names of equal length that sort in frame order.
    for (int k = 0; k <= frames; ++k)
        script["actions"].push_back({{"at", k / 30.0}, {"snapshot", "f" + std::to_string(100 + k)}});
    auto file = dir.Path() / "s.json";
    auto out = dir.Path() / "r.json";
    std::ofstream(file) << script.dump();
    RunResult run = RunSkerry("--headless --script " + file.string() + " --out " + out.string());
    ASSERT_EQ(run.status, 0) << run.output;
    auto report = nlohmann::json::parse(ReadAll(out));

    std::vector<std::string> texts;  // the boot screen's text after each frame while it shows
    int firstGameFrame = -1;
    for (int k = 0; k <= frames; ++k) {
        const auto& s = report["snapshots"]["f" + std::to_string(100 + k)];
        // The time k / 30.0 is rarely exact in binary, yet it must land on frame k: everything
        // below takes the index for the frame.
        ASSERT_EQ(s["frame"], k);
        if (s["scene"] == "0_Boot") {
            ASSERT_LT(firstGameFrame, 0) << "the boot screen came back at frame " << k;
            ASSERT_TRUE(s.contains("boot")) << s.dump();
            texts.push_back(s["boot"]["text"]);
            // stoi stops at the percent sign. The text holds whole percents, so after one frame of
            // fill 1/30 = 0.0333 stands against 0.03, within the tolerance.
            EXPECT_NEAR(s["boot"]["progress"].get<double>(), std::stoi(texts.back()) / 100.0, 0.01);
            EXPECT_EQ(s["boot"]["initialised"], k > 1) << "frame " << k;
        } else {
            EXPECT_EQ(s["scene"], "1_Game");
            EXPECT_FALSE(s.contains("boot")) << s.dump();
            if (firstGameFrame < 0) firstGameFrame = k;
        }
    }
    // Empty before the first frame, after it (the assets asked for) and after the second (they have
    // arrived); 30 frames of fill follow, the last at 100%; the game scene is there after the next.
    ASSERT_EQ(texts.size(), 33u);
    EXPECT_EQ(texts[0], "00%");
    EXPECT_EQ(texts[1], "00%");
    EXPECT_EQ(texts[2], "00%");
    // The first fill frame is 1/30, cut to 3 percent; index 17 is the fifteenth, 15/30 = 50
    // percent; index 32 is the thirtieth.
    EXPECT_EQ(texts[3], "03%");
    EXPECT_EQ(texts[17], "50%");
    EXPECT_EQ(texts[32], "100%");
    // Compared as numbers, because as text "100%" sorts before "97%". A length of at least 3 holds
    // the leading zero in place.
    for (size_t i = 1; i < texts.size(); ++i) {
        EXPECT_GE(std::stoi(texts[i]), std::stoi(texts[i - 1])) << i;
        EXPECT_GE(texts[i].size(), 3u) << texts[i];
    }
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "100%"), 1);
    EXPECT_EQ(firstGameFrame, 33);
}
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

TEST(HeadlessRunTest, BadOptionsAndScriptsGetOneLineAndStatusTwo) {
    TempDir dir;
    struct Case {
        std::string script;  // empty: no script file
        std::string args;
        std::string needle;
    };
    const Case cases[] = {
        {"", "--headless --frobnicate", "unknown option \"--frobnicate\""},
        {"", "--headless --seconds -1", "--seconds"},
        {"", "--headless --seed", "--seed needs"},
        {"", "--headless --script /nonexistent/script.json", "cannot be read"},
        {"{\"actions\": [{\"at\": -1, \"snapshot\": \"x\"}]}", "", "actions[0].at"},
        {"{\"actions\": [{\"at\": 1, \"teleport\": true}]}", "", "actions[0].teleport: unknown action"},
        {"{\"actions\": [{\"at\": 1, \"snapshot\": 5}]}", "", "actions[0].snapshot"},
        {"{\"seed\": \"three\"}", "", "seed: must be"},
        {"[1, 2", "", "not valid JSON"},
        {"{\"seed\": 1, \"seed\": 2}", "", "bad.json: repeated key \"seed\""},
        {"", "--seed 1 --seed 2", "--seed is given more than once"},
        {"",
         "--out " + (dir.Path() / "x.png").string() + " --screenshot 0.5:" + (dir.Path() / "x.png").string(),
         "--out and --screenshot name the same file"},
    };
    for (const Case& c : cases) {
        // With these options first, input that is wrongly accepted ends after one simulated second
        // with status 0 instead of opening a window.
        std::string args = "--headless --seconds 1 " + c.args;
        if (!c.script.empty()) {
            // Opening the stream empties the file, so each script replaces the one before under
            // the same name.
            auto file = dir.Path() / "bad.json";
            std::ofstream(file) << c.script;
            args += " --script " + file.string();
        }
        RunResult r = RunSkerry(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.output.find(c.needle), std::string::npos) << r.output;
        // Exactly one newline: the message ends its own line, and no usage text or second error
        // follows.
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    }
}

TEST(HeadlessRunTest, WindowWithoutDisplayPointsAtHeadless) {
    RunResult r;
    // env drops the display variables for the child alone, leaving the test's own environment as
    // it was. popen reads only standard output, so standard error is joined to it.
    std::string cmd =
        std::string("env -u DISPLAY -u WAYLAND_DISPLAY ") + SKERRY_EXECUTABLE + " --seconds 1 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[512];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
    // pclose returns a wait status, from which WEXITSTATUS takes the exit code. A missing display
    // gives 1, apart from the 2 for bad options.
    int st = ::pclose(p);
    EXPECT_EQ(WEXITSTATUS(st), 1);
    EXPECT_NE(r.output.find("--headless"), std::string::npos) << r.output;
}

TEST(HeadlessRunTest, HelpAndVersion) {
    RunResult help = RunSkerry("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("--headless"), std::string::npos);
    RunResult version = RunSkerry("--version");
    EXPECT_EQ(version.status, 0);
    // rfind with position 0 can match only at the very start, so nothing may be printed before the
    // name.
    EXPECT_EQ(version.output.rfind("skerry ", 0), 0u);
}

// A long run keeps no event in memory: with a report they are written aside as they come, and the
// report holds every one; with none they are not kept at all.
TEST(HeadlessRunTest, ALongRunHoldsNoEventsInMemory) {
    TempDir dir;
    for (bool withReport : {true, false}) {
        SCOPED_TRACE(withReport ? "with --out" : "without --out");
        skerry_app::CommandLine options;
        options.Headless = true;
        options.Autoplay = true;
        options.Seed = 2;
        options.Seconds = 240;
        options.Assets = SKERRY_TEST_ASSETS;
        if (withReport) options.Out = (dir.Path() / "report.json").string();
        // The runner is used inside the test process, because the report object has to be examined
        // after the run.
        skerry_app::Runner runner(options);
        ASSERT_EQ(runner.Run(), 0);
        const engine::Report& report = runner.GetEngine().GetReport();
        // The count must go on rising although the list stays empty; without this check a run that
        // produced no events would pass.
        EXPECT_GT(report.EventCount(), 500);
        EXPECT_TRUE(report.Events().empty()) << report.Events().size() << " events held";
        if (withReport) {
            auto written = nlohmann::json::parse(ReadAll(options.Out));
            EXPECT_EQ(static_cast<long>(written["events"].size()), report.EventCount());
        }
    }
}

}  // namespace
