// Whole headless runs that take screenshots and drive the pointer from a script.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "support/EngineFixture.h"
#include "support/RunProgram.h"

namespace {

using skerry_test::ReadAll;
using skerry_test::RunResult;
using skerry_test::RunSkerry;
using skerry_test::TempDir;
namespace fs = std::filesystem;

// Width and height from a PNG's header, or (0, 0) if the file is not a PNG.
std::pair<int, int> PngSize(const fs::path& file) {
    // Binary mode keeps the bytes as stored; text mode on some platforms would change the "\r\n"
    // inside the signature.
    std::ifstream in(file, std::ios::binary);
    unsigned char h[24] = {};
    // These 24 bytes reach just past the two sizes: 8 of signature, 4 of chunk length, 4 of chunk
    // type, then width at 16 and height at 20. A missing or shorter file leaves the stream failed,
    // which the check below turns into (0, 0).
    in.read(reinterpret_cast<char*>(h), sizeof h);
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!in || !std::equal(signature, signature + 8, h)) return {0, 0};
    // PNG stores numbers with the high byte first. Width bytes 0, 0, 2, 28 give 2 * 256 + 28 =
    // 540. The bytes must stay unsigned, or one above 127 would turn negative and spoil the sum.
    auto be = [&](int at) { return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3]; };
    return {be(16), be(20)};
}

TEST(ScreenshotRunTest, HeadlessRunWritesTheFramesAskedFor) {
    TempDir dir;
    auto shot = dir.Path() / "x.png";
    auto late = dir.Path() / "late.png";
    // Takes the option twice in one run, once with a space before its value and once with "=", so
    // both spellings and the repeat are covered.
    RunResult r = RunSkerry("--headless --seconds 2 --screenshot 1:" + shot.string() +
                            " --screenshot=30:" + late.string());
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(PngSize(shot), (std::pair<int, int>{540, 960}));
    // A time past the end of the run photographs the final frame.
    EXPECT_EQ(PngSize(late), (std::pair<int, int>{540, 960}));
    // No temporary file may be left beside the finished picture.
    EXPECT_FALSE(fs::exists(dir.Path() / "x.png.tmp"));
}

TEST(ScreenshotRunTest, BadScreenshotOptionsAndUnwritablePictures) {
    TempDir dir;
    // A refused option ends with status 2; a well-formed one whose picture cannot be written ends
    // with 1. The needle is text the output must contain.
    struct Case {
        std::string args;
        int status;
        std::string needle;
    };
    // The arguments go last on the command line, so the bare "--screenshot" has no value after it.
    // In the last case the folder "missing" is never created, so the write fails and the message
    // must name the path.
    const Case cases[] = {
        {"--screenshot", 2, "--screenshot needs TIME:FILE.png"},
        {"--screenshot shot.png", 2, "must be TIME:FILE.png"},
        {"--screenshot soon:shot.png", 2, "\"soon\" is not a number of seconds"},
        {"--screenshot -1:shot.png", 2, "is not a number of seconds from 0 to 86400"},
        {"--screenshot 1:shot.jpg", 2, "must be a file name ending in .png"},
        {"--screenshot 1:" + (dir.Path() / "missing" / "x.png").string(), 1,
         (dir.Path() / "missing" / "x.png").string()},
    };
    for (const Case& c : cases) {
        RunResult r = RunSkerry("--headless --seconds 1 " + c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.needle), std::string::npos) << r.output;
        // Exactly one newline: the error is a single line, with no usage text or second message
        // after it.
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    }
}

TEST(ScreenshotRunTest, ScriptedDragAndClickMoveThePointerFrameByFrame) {
    TempDir dir;
    auto script = dir.Path() / "s.json";
    // The unnamed stream closes at the end of this statement, so the script is fully on disk
    // before the program starts.
    std::ofstream(script) << R"({"seconds": 2.5, "actions": [
        {"at": 0.5, "drag": {"from": [100, 200], "to": [400, 800], "frames": 6}},
        {"at": 0.5, "snapshot": "pressed"},
        {"at": 0.6, "snapshot": "dragging"},
        {"at": 1.0, "snapshot": "dropped"},
        {"at": 1.5, "click": [50, 60]},
        {"at": 1.5333, "snapshot": "clicking"},
        {"at": 2.0, "snapshot": "clicked"}]})";
    auto out = dir.Path() / "report.json";
    RunResult r = RunSkerry("--headless --script " + script.string() + " --out " + out.string());
    ASSERT_EQ(r.status, 0) << r.output;
    auto report = nlohmann::json::parse(ReadAll(out));
    // A snapshot missing from the report yields null here, which equals neither true nor false, so
    // the "held" checks fail on it.
    auto pointer = [&](const char* snapshot) { return report["snapshots"][snapshot]["pointer"]; };
    // The press lands in the frame after the action, so at 0.5 nothing has happened yet.
    EXPECT_EQ(pointer("pressed")["held"], false);
    // Two of the six steps done by 0.6 s: a third of the way.
    EXPECT_EQ(pointer("dragging")["held"], true);
    // 100 + 300 * 2/6 = 200, and for y 200 + 600 * 2/6 = 400. The tolerance allows for rounding in
    // the steps.
    EXPECT_NEAR(pointer("dragging")["x"].get<double>(), 200, 1e-3);
    EXPECT_NEAR(pointer("dragging")["y"].get<double>(), 400, 1e-3);
    EXPECT_EQ(pointer("dropped")["held"], false);
    EXPECT_NEAR(pointer("dropped")["x"].get<double>(), 400, 1e-3);
    EXPECT_NEAR(pointer("dropped")["y"].get<double>(), 800, 1e-3);
    // 1.5333 is a thirtieth of a second after the click's time: late enough for the press to have
    // landed, too early for the release.
    EXPECT_EQ(pointer("clicking")["held"], true);
    EXPECT_EQ(pointer("clicked")["held"], false);
    EXPECT_EQ(pointer("clicked")["x"], 50);
    EXPECT_EQ(pointer("clicked")["y"], 60);
}

TEST(ScreenshotRunTest, PointerActionsWithWrongPayloadsAreRefused) {
    TempDir dir;
    struct Case {
        std::string action;
        std::string needle;
    };
    // Each case breaks one rule, so its needle can be tied to that rule: x = 600 lies outside a
    // width of 540, and 0 and 601 sit just outside the 1 to 600 frames allowed.
    const Case cases[] = {
        {R"("click": [600, 10])", "actions[0].click: must be [x, y] in pixels inside the 540 x 960 view"},
        {R"("click": "middle")", "actions[0].click: must be [x, y]"},
        {R"("drag": [1, 2])", "actions[0].drag: must be an object"},
        {R"("drag": {"to": [1, 2]})", "actions[0].drag: needs \"from\""},
        {R"("drag": {"from": [1, 2], "to": [1, -2]})", "actions[0].drag: to: must be [x, y]"},
        {R"("drag": {"from": [1, 2], "to": [3, 4], "frames": 0})",
         "actions[0].drag: frames: must be a whole number"},
        {R"("drag": {"from": [1, 2], "to": [3, 4], "frames": 2.5})", "frames: must be a whole number"},
        {R"("drag": {"from": [1, 2], "to": [3, 4], "speed": 2})", "unknown field \"speed\""},
        {R"("place": {"slot": "A", "tile": [1, 2], "frames": 0})",
         "actions[0].place: frames: must be a whole number from 1 to 600"},
        {R"("place": {"slot": "A", "tile": [1, 2], "frames": 601})", "place: frames: must be a whole number"},
        {R"("place": {"slot": "A", "tile": [1, 2], "frames": "30"})",
         "place: frames: must be a whole number"},
        {R"("place": {"slot": "A", "tile": [1, 2], "speed": 2})",
         "place: unknown field \"speed\" (known: slot, tile, frames)"},
        {R"("place": {"slot": "C", "tile": [1, 2], "frames": 30})", "place: slot: must be"},
    };
    for (const Case& c : cases) {
        auto script = dir.Path() / "bad.json";
        // The case's text becomes a second field beside "at", and the tail closes the action, the
        // list and the script. Opening the file again empties it, so nothing of the previous case
        // remains.
        std::ofstream(script) << R"({"actions": [{"at": 1, )" + c.action + "}]}";
        RunResult r = RunSkerry("--headless --seconds 1 --script " + script.string());
        EXPECT_EQ(r.status, 2) << c.action;
        EXPECT_NE(r.output.find(c.needle), std::string::npos) << r.output;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    }
}

}  // namespace
