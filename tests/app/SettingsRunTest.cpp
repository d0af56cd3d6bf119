// Which settings a run of the program uses: headless runs fresh ones in memory, `--settings FILE` that
// file, and the flag's wrong values.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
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

namespace fs = std::filesystem;

// Every file under `root` with its bytes, so a run that touched any of them shows.
std::map<std::string, std::string> FilesUnder(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = ReadAll(e.path());
    return files;
}

int MusicEvents(const nlohmann::json& report) {
    int n = 0;
    for (const auto& e : report["events"]) n += e["kind"] == "music";
    return n;
}

// A script that switches the music once, the way a player would.
void WriteToggleScript(const fs::path& script) {
    std::ofstream(script) << R"({"seconds": 4, "actions": [{"at": 3, "press": "Music"}]})";
}

const char* k_MusicOff = R"([{"Key": "MUSIC_ON", "Value": 0}])";

TEST(SettingsRunTest, AHeadlessRunIgnoresThePlayersSettingsAndWritesNothing) {
    TempDir dir;
    const fs::path config = dir.Path() / "config";
    fs::create_directories(config / "skerry");
    std::ofstream(config / "skerry" / "settings.json") << k_MusicOff;
    const auto before = FilesUnder(config);
    const fs::path script = dir.Path() / "s.json";
    const fs::path out = dir.Path() / "r.json";
    WriteToggleScript(script);

    auto run =
        RunSkerry("--headless --seed 2 --script " + script.string() + " --out " + out.string(), config);
    ASSERT_EQ(run.status, 0) << run.output;
    auto report = nlohmann::json::parse(ReadAll(out), nullptr, false);
    ASSERT_FALSE(report.is_discarded());
    // Fresh settings have the music on, so it starts; the stored "off" was never read.
    EXPECT_GE(MusicEvents(report), 1) << report["events"].dump();
    EXPECT_EQ(FilesUnder(config), before) << "the press wrote to the player's settings";
}

TEST(SettingsRunTest, TwoRunsOfOneScriptSharingAConfigFolderGiveTheSameReport) {
    TempDir dir;
    const fs::path config = dir.Path() / "config";
    fs::create_directories(config);
    const fs::path script = dir.Path() / "s.json";
    WriteToggleScript(script);
    std::vector<std::string> reports;
    for (int i = 0; i < 3; ++i) {
        fs::path out = dir.Path() / std::to_string(i);
        out += ".json";
        auto run =
            RunSkerry("--headless --seed 2 --script " + script.string() + " --out " + out.string(), config);
        ASSERT_EQ(run.status, 0) << run.output;
        reports.push_back(ReadAll(out));
    }
    ASSERT_FALSE(reports[0].empty());
    EXPECT_EQ(reports[1], reports[0]);
    EXPECT_EQ(reports[2], reports[0]);
    EXPECT_TRUE(fs::is_empty(config));
}

TEST(SettingsRunTest, TheSettingsFlagReadsAndWritesThatFile) {
    TempDir dir;
    // A folder that does not exist yet is made at the first write.
    const fs::path file = dir.Path() / "made" / "here" / "mine.json";
    const fs::path script = dir.Path() / "s.json";
    const fs::path out = dir.Path() / "r.json";
    WriteToggleScript(script);
    const std::string args = "--headless --seed 2 --script " + script.string() + " --out " + out.string() +
                             " --settings " + file.string();

    auto first = RunSkerry(args);
    ASSERT_EQ(first.status, 0) << first.output;
    auto stored = nlohmann::json::parse(ReadAll(file), nullptr, false);
    ASSERT_TRUE(stored.is_array()) << ReadAll(file);
    EXPECT_EQ(stored, nlohmann::json::parse(k_MusicOff)) << "the press muted the music and stored it";
    EXPECT_GE(MusicEvents(nlohmann::json::parse(ReadAll(out))), 1) << "a missing file reads as music on";

    // The next run reads the file: the music starts muted, and the press switches it back on.
    auto second = RunSkerry(args);
    ASSERT_EQ(second.status, 0) << second.output;
    auto report = nlohmann::json::parse(ReadAll(out), nullptr, false);
    ASSERT_FALSE(report.is_discarded());
    bool beforePress = false;
    for (const auto& e : report["events"])
        if (e["kind"] == "music" && e["t"].get<double>() < 3) beforePress = true;
    EXPECT_FALSE(beforePress) << "the stored MUSIC_ON 0 was not read";
    EXPECT_EQ(nlohmann::json::parse(ReadAll(file)),
              nlohmann::json::parse(R"([{"Key": "MUSIC_ON", "Value": 1}])"));

    // A corrupt file is reported, the run goes on, and the file is kept aside at the next write.
    std::ofstream(file) << "{ not json";
    auto third = RunSkerry(args);
    ASSERT_EQ(third.status, 0) << third.output;
    EXPECT_NE(third.output.find(file.string()), std::string::npos) << third.output;
    EXPECT_EQ(ReadAll(fs::path(file.string() + ".bad")), "{ not json");
    EXPECT_EQ(nlohmann::json::parse(ReadAll(file)), nlohmann::json::parse(k_MusicOff));
}

TEST(SettingsRunTest, AWrongSettingsValueIsRefusedNamingTheFlag) {
    TempDir dir;
    const std::string folder = dir.Path().string();
    const std::string slashed = (dir.Path() / "new").string() + "/";
    struct Case {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"--headless", "--settings"}, "--settings needs a file"},
        {{"--headless", "--settings="}, "--settings: needs a file name"},
        {{"--headless", "--settings", ""}, "--settings: needs a file name"},
        {{"--settings", folder}, "--settings: \"" + folder + "\" is a folder"},
        {{"--headless", "--settings", slashed}, "--settings: \"" + slashed + "\" is a folder"},
        {{"--headless", "--autoplay", "--games", "2", "--settings", (dir.Path() / "s.json").string()},
         "--settings cannot be combined with --games"},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"skerry"};
        for (const auto& a : c.args) argv.push_back(a.c_str());
        skerry_app::CommandLine options;
        std::string error;
        EXPECT_FALSE(skerry_app::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), options, error))
            << c.says;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    // The program says so and exits with 2, having written nothing.
    auto run = RunSkerry("--headless --settings " + folder);
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("--settings: \"" + folder + "\" is a folder"), std::string::npos) << run.output;
    EXPECT_TRUE(fs::is_empty(dir.Path()));

    auto help = RunSkerry("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("--settings FILE"), std::string::npos) << help.output;
}

// What the flag names may be a link the player made or a pipe: the run never waits on the pipe nor
// replaces either, and says why it keeps the settings in memory.
TEST(SettingsRunTest, ASettingsFileBehindALinkOrAPipeIsNeverReplaced) {
    TempDir dir;
    const fs::path script = dir.Path() / "s.json";
    const fs::path out = dir.Path() / "r.json";
    WriteToggleScript(script);
    const std::string args = "--headless --seed 2 --script " + script.string() + " --out " + out.string();

    const fs::path real = dir.Path() / "real.json";
    const fs::path link = dir.Path() / "link.json";
    fs::create_symlink("real.json", link);
    auto linked = RunSkerry(args + " --settings " + link.string(), {}, "timeout 120");
    ASSERT_EQ(linked.status, 0) << linked.output;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(nlohmann::json::parse(ReadAll(real), nullptr, false), nlohmann::json::parse(k_MusicOff));

    const fs::path fifo = dir.Path() / "fifo.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto piped = RunSkerry(args + " --settings " + fifo.string(), {}, "timeout 120");
    ASSERT_EQ(piped.status, 0) << "124 is the timeout: the run waited on the pipe\n" << piped.output;
    EXPECT_NE(piped.output.find(fifo.string() + ": is a FIFO"), std::string::npos) << piped.output;
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_FALSE(fs::exists(fifo.string() + ".bad"));
    EXPECT_GE(MusicEvents(nlohmann::json::parse(ReadAll(out))), 1) << "the run goes on with fresh settings";
}

}  // namespace
