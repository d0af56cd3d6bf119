// Whole runs writing their report and pictures to odd places: standard output, pipes, devices, links,
// folders, closed descriptors; and a window run with no display server behind DISPLAY.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>

#include <nlohmann/json.hpp>

#include "support/EngineFixture.h"
#include "support/RunProgram.h"
#include "support/ScopedEnv.h"

namespace fs = std::filesystem;
using skerry_test::ReadAll;
using skerry_test::RunSkerry;
using skerry_test::ScopedEnv;
using skerry_test::TempDir;

namespace {

bool NoTemporaries(const fs::path& dir) {
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".tmp") return false;
    return true;
}

const std::string k_Run = "--headless --seconds 0.5 ";

}  // namespace

TEST(OutputFilesTest, TheReportGoesToStandardOutputThroughLinksAndIntoPipes) {
    TempDir dir;
    // "-": the report is all of standard output.
    auto run = RunSkerry(k_Run + "--out -");
    ASSERT_EQ(run.status, 0) << run.output;
    nlohmann::json report = nlohmann::json::parse(run.output, nullptr, false);
    ASSERT_FALSE(report.is_discarded()) << run.output.substr(0, 300);
    EXPECT_EQ(report["version"], 1);

    // A link is written through and stays a link.
    std::ofstream(dir.Path() / "kept.json") << "old";
    fs::create_symlink("kept.json", dir.Path() / "link.json");
    run = RunSkerry(k_Run + "--out " + (dir.Path() / "link.json").string());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "link.json"));
    EXPECT_EQ(nlohmann::json::parse(ReadAll(dir.Path() / "kept.json"))["version"], 1);

    // A pipe gets the bytes and stays a pipe. This end holds both sides open, so the run does not wait.
    const fs::path fifo = dir.Path() / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    run = RunSkerry(k_Run + "--out " + fifo.string());
    std::string got;
    char buf[4096];
    for (int i = 0; i < 1000; ++i) {  // a pipe holds at most 64 KiB
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fs::is_fifo(fifo)) << "the pipe was replaced by a file";
    EXPECT_FALSE(nlohmann::json::parse(got, nullptr, false).is_discarded()) << got.substr(0, 200);
    EXPECT_TRUE(NoTemporaries(dir.Path()));
}

// A character device node of the kernel's (1, 3 is "null", 1, 7 is "full") in a test's folder, so a
// fault replaces only that copy, never the system's; false where nodes cannot be made.
bool MakeDevice(const fs::path& path, unsigned minor) {
    return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0;
}

TEST(OutputFilesTest, PicturesGoToStandardOutputAndIntoDevices) {
    auto run = RunSkerry(k_Run + "--screenshot 0.2:-");
    ASSERT_EQ(run.status, 0) << run.output.substr(0, 300);
    EXPECT_EQ(run.output.rfind("\x89PNG\r\n", 0), 0u) << run.output.substr(0, 100);
    TempDir dir;
    const fs::path null = dir.Path() / "null";
    if (!MakeDevice(null, 3)) GTEST_SKIP() << "device nodes cannot be made here";
    run = RunSkerry(k_Run + "--screenshot 0.2:" + null.string() + " --out " + null.string());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fs::is_character_file(null));
    EXPECT_TRUE(NoTemporaries(dir.Path()));
}

TEST(OutputFilesTest, AnOutputThatCannotBeWrittenFailsAndLeavesNoTemporary) {
    TempDir dir;
    fs::create_directories(dir.Path() / "folder");
    const fs::path full = dir.Path() / "full";
    const bool devices = MakeDevice(full, 7);
    struct Case {
        std::string args;
        std::string names;
    } cases[] = {
        {"--out " + (dir.Path() / "folder").string(), (dir.Path() / "folder").string()},
        {"--out " + full.string(), full.string()},
        {"--record " + (dir.Path() / "folder").string(), "--record: " + (dir.Path() / "folder").string()},
        {"--screenshot 0.2:" + full.string(), full.string()},
        {"--screenshot 0.2:" + (dir.Path() / "folder" / "x" / "shot.png").string(), "shot.png"},
    };
    for (const Case& c : cases) {
        if (!devices && c.names == full.string()) continue;
        auto run = RunSkerry(k_Run + c.args);
        EXPECT_EQ(run.status, 1) << c.args << "\n" << run.output;
        EXPECT_NE(run.output.find(c.names + ": cannot be written"), std::string::npos) << run.output;
        EXPECT_TRUE(NoTemporaries(dir.Path())) << c.args;
    }
    EXPECT_TRUE(fs::is_directory(dir.Path() / "folder"));
    EXPECT_TRUE(!devices || fs::is_character_file(full));
}

// A run started with standard input, output or error closed must not hand those numbers to the files it
// opens: the report would be copied into its own spool without end, or the game's messages written into
// the report. Each run has a time limit, so the fault shows as a failure rather than a hang.
TEST(OutputFilesTest, ClosedStandardDescriptorsTakeNoOutputOfTheRun) {
    TempDir dir;
    // Missing music gives a message on stderr once the game's scene starts.
    const fs::path assets = dir.Path() / "assets";
    skerry_test::ShareAssets(SKERRY_TEST_ASSETS, assets);
    fs::remove(assets / "Sounds" / "Music.wav");
    const fs::path out = dir.Path() / "report.json";
    struct Case {
        std::string closes;  // the shell's redirections that close descriptors
        std::string out;
    } cases[] = {
        {">&-", "-"},
        {"2>&-", out.string()},
        {"<&- >&- 2>&-", out.string()},
        {"<&-", out.string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.closes);
        fs::remove(out);
        // Long enough for the events to reach their spool file, where a message could land among them.
        auto run =
            RunSkerry("--headless --autoplay --seconds 20 --assets " + assets.string() + " --out " + c.out,
                      {}, "timeout 60 sh -c 'exec \"$@\" " + c.closes + "' sh");
        ASSERT_EQ(run.status, 0) << run.output.substr(0, 300);
        if (c.out == "-") {
            EXPECT_NE(run.output.find("Sounds/Music"), std::string::npos) << run.output.substr(0, 300);
            EXPECT_EQ(run.output.find("\"version\""), std::string::npos) << run.output.substr(0, 300);
            continue;
        }
        nlohmann::json report = nlohmann::json::parse(ReadAll(out), nullptr, false);
        ASSERT_FALSE(report.is_discarded()) << ReadAll(out).substr(0, 300);
        EXPECT_NE(report["events"].dump().find("Sounds/Music"), std::string::npos);
    }
    EXPECT_TRUE(NoTemporaries(dir.Path()));
}

// A reader of standard output that went away makes the report unwritten: exit status 1 and a message,
// not a death by SIGPIPE (141 from the shell).
TEST(OutputFilesTest, AReportIntoAClosedPipeFailsWithAMessage) {
    // The shell says the program's status after its stderr; `true` has long gone when the report comes.
    auto run =
        RunSkerry(k_Run + "--out -", {}, "timeout 60 sh -c '{ \"$@\"; echo \"status $?\" >&2; } | true' sh");
    EXPECT_NE(run.output.find("skerry: --out: standard output: cannot be written (Broken pipe)"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("status 1\n"), std::string::npos) << run.output;
    run = RunSkerry(k_Run + "--screenshot 0.2:-", {},
                    "timeout 60 sh -c '{ \"$@\"; echo \"status $?\" >&2; } | true' sh");
    EXPECT_NE(run.output.find("standard output: cannot be written (Broken pipe)"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("status 1\n"), std::string::npos) << run.output;
}

// What the program prints to standard output besides a report (the help, the version, a batch's table)
// fails the same way into a pipe whose reader has gone (a moment before the program writes).
TEST(OutputFilesTest, HelpVersionAndABatchTableIntoAClosedPipeFailWithAMessage) {
    const std::string closedPipe =
        "timeout 60 sh -c '{ sleep 0.3; \"$@\"; echo \"status $?\" >&2; } | true' sh";
    for (const std::string& args : {std::string("--help"), std::string("--version"),
                                    std::string("--headless --autoplay --games 2 --jobs 1")}) {
        auto run = RunSkerry(args, {}, closedPipe);
        EXPECT_NE(run.output.find("standard output: cannot be written (Broken pipe)"), std::string::npos)
            << args << ": " << run.output;
        EXPECT_NE(run.output.find("status 1\n"), std::string::npos) << args << ": " << run.output;
    }
}

// A temporary folder that cannot take the events spool (here a file size limit of a few KiB, which
// refuses the spool's writes as a full disk does, while a pipe is no file it limits) costs memory,
// never the report: the same run writes the same bytes, with status 0, and blames no file.
TEST(OutputFilesTest, ASpoolThatCannotBeWrittenStillGivesTheWholeReport) {
    const std::string args = "--headless --autoplay --seconds 20 --seed 3 --out -";
    auto free = RunSkerry(args);
    ASSERT_EQ(free.status, 0);
    ASSERT_GT(free.output.size(), 20000u);  // far more than the limit below
    auto limited = RunSkerry(args, {}, "timeout 60 sh -c 'ulimit -f 4; exec \"$@\"' sh");
    EXPECT_EQ(limited.status, 0);
    EXPECT_TRUE(limited.output == free.output) << limited.output.substr(0, 300);
}

TEST(OutputFilesTest, AWindowWithNoDisplayServerIsRefusedUnlessAnInvisibleDriverIsAskedFor) {
    ScopedEnv display("DISPLAY", ":1999");  // no server listens there
    ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
    ScopedEnv driver("SDL_VIDEODRIVER", std::nullopt);
    auto run = RunSkerry("--seconds 2");
    EXPECT_NE(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("no display server answers at DISPLAY=:1999"), std::string::npos) << run.output;
    size_t said = 0;
    for (size_t at = run.output.find("skerry:"); at != std::string::npos;
         at = run.output.find("skerry:", at + 1))
        ++said;
    EXPECT_EQ(said, 1u) << run.output;
    // Asked for by name, the invisible driver is the user's choice.
    ScopedEnv asked("SDL_VIDEODRIVER", "offscreen");
    run = RunSkerry("--seconds 0.5");
    EXPECT_EQ(run.status, 0) << run.output;
}
