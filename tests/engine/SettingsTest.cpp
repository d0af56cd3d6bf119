// Stored settings: round trip, corrupt and odd files, atomic writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Settings.h"
#include "support/EngineFixture.h"

using engine::Settings;
using skerry_test::TempDir;

namespace {
std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
}  // namespace

TEST(SettingsTest, MissingFileReadsEmptyAndValuesSurviveARestart) {
    TempDir dir;
    {
        Settings s(dir.Path() / "skerry");
        EXPECT_FALSE(s.HasKey("SOUND_ON"));
        EXPECT_EQ(s.GetInt("SOUND_ON", 1), 1);
        EXPECT_TRUE(s.LastError().empty());
        s.SetInt("SOUND_ON", 0);
        s.SetInt("MUSIC_ON", 1);
    }
    Settings again(dir.Path() / "skerry");
    EXPECT_EQ(again.GetInt("SOUND_ON", 1), 0);
    EXPECT_EQ(again.GetInt("MUSIC_ON", 0), 1);
    // Nothing is left behind by the atomic write.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "skerry" / "settings.json.tmp"));
}

TEST(SettingsTest, CorruptFileReadsEmptyIsReportedKeptAsideAndRewritten) {
    TempDir dir;
    std::filesystem::create_directories(dir.Path());
    std::ofstream(dir.Path() / "settings.json") << "{\"SOUND_ON\": 0, oops";
    Settings s(dir.Path());
    EXPECT_FALSE(s.HasKey("SOUND_ON"));
    EXPECT_NE(s.LastError().find("settings.json"), std::string::npos);
    s.SetInt("MUSIC_ON", 0);
    EXPECT_EQ(ReadAll(dir.Path() / "settings.json.bad"), "{\"SOUND_ON\": 0, oops");
    Settings reread(dir.Path());
    EXPECT_TRUE(reread.LastError().empty());
    EXPECT_EQ(reread.GetInt("MUSIC_ON", 1), 0);
}

TEST(SettingsTest, FieldsThatAreNotIntegersAreIgnoredByName) {
    struct Case {
        const char* text;
        bool hasSound;
    };
    const Case cases[] = {
        {R"({"SOUND_ON": "yes", "MUSIC_ON": 1})", false},
        {R"({"SOUND_ON": 1.5, "MUSIC_ON": 1})", false},
        {R"({"SOUND_ON": 99999999999, "MUSIC_ON": 1})", false},
        {R"({"SOUND_ON": -1, "MUSIC_ON": 1})", true},
        {R"([1, 2])", false},
        {"", false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::ofstream(dir.Path() / "settings.json") << c.text;
        Settings s(dir.Path());
        EXPECT_EQ(s.HasKey("SOUND_ON"), c.hasSound) << c.text;
        if (!c.hasSound) {
            EXPECT_FALSE(s.LastError().empty()) << c.text;
        }
    }
}

TEST(SettingsTest, UnwritableFolderKeepsValueForTheRunAndReports) {
    TempDir dir;
    std::ofstream(dir.Path() / "blocker") << "a file where the folder should be";
    Settings s(dir.Path() / "blocker");
    s.SetInt("SOUND_ON", 0);
    EXPECT_EQ(s.GetInt("SOUND_ON", 1), 0);
    EXPECT_NE(s.LastError().find("cannot be written"), std::string::npos);
}

TEST(SettingsTest, DefaultDirectoryFollowsXdgConfigHome) {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
    EXPECT_EQ(Settings::DefaultDirectory(), std::filesystem::path("/somewhere/config/skerry"));
    setenv("XDG_CONFIG_HOME", "relative/is/ignored", 1);
    EXPECT_NE(Settings::DefaultDirectory(), std::filesystem::path("relative/is/ignored/skerry"));
    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

// Files written before settings became a list of elements must keep the player's choices.
TEST(SettingsTest, TheEarlierObjectFileStillReadsAndIsRewrittenAsAList) {
    TempDir dir;
    std::ofstream(dir.Path() / "settings.json") << R"({"SOUND_ON": 0, "MUSIC_ON": 1})";
    Settings s(dir.Path());
    EXPECT_TRUE(s.LastError().empty());
    EXPECT_EQ(s.GetInt("SOUND_ON", 1), 0);
    EXPECT_EQ(s.GetInt("MUSIC_ON", 0), 1);
    s.SetInt("MUSIC_ON", 0);
    EXPECT_EQ(nlohmann::json::parse(ReadAll(dir.Path() / "settings.json")),
              nlohmann::json::parse(R"([{"Key": "MUSIC_ON", "Value": 0}, {"Key": "SOUND_ON", "Value": 0}])"));
    Settings reread(dir.Path());
    EXPECT_TRUE(reread.LastError().empty());
    EXPECT_EQ(reread.GetInt("SOUND_ON", 1), 0);
    EXPECT_EQ(reread.GetInt("MUSIC_ON", 1), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "settings.json.bad"));
}

// The same choices give the same file, whatever order they were made in.
TEST(SettingsTest, TheWrittenFileDoesNotDependOnTheOrderOfChoices) {
    TempDir a;
    TempDir b;
    Settings first(a.Path());
    first.SetInt("SOUND_ON", 0);
    first.SetInt("MUSIC_ON", 1);
    first.SetInt("ZOOM", 3);
    Settings second(b.Path());
    second.SetInt("ZOOM", 3);
    second.SetInt("MUSIC_ON", 1);
    second.SetInt("SOUND_ON", 0);
    EXPECT_EQ(ReadAll(a.Path() / "settings.json"), ReadAll(b.Path() / "settings.json"));
}

TEST(SettingsTest, AMalformedListIsReportedByElementAndKeptAside) {
    struct Case {
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {R"([{"Key": "SOUND_ON", "Value": "yes"}])", "[0].Value: must be a whole number"},
        {R"([{"Key": "MUSIC_ON", "Value": 1}, {"Key": "SOUND_ON"}])", "[1]: has no \"Value\""},
        {R"([{"Key": 1, "Value": 1}])", "[0].Key: must be a string"},
        {R"([{"Key": "SOUND_ON", "Value": 4294967296}])", "[0].Value: must be a whole number from"},
        {R"([0])", "[0]: must be an object"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::ofstream(dir.Path() / "settings.json") << c.text;
        Settings s(dir.Path());
        EXPECT_FALSE(s.HasKey("SOUND_ON")) << c.text;
        EXPECT_FALSE(s.HasKey("MUSIC_ON")) << c.text;
        const std::string& error = s.LastError();
        EXPECT_NE(error.find("settings.json: " + std::string(c.reason)), std::string::npos) << error;
        EXPECT_NE(error.find("settings.json.bad"), std::string::npos) << error;
        s.SetInt("SOUND_ON", 1);
        EXPECT_EQ(ReadAll(dir.Path() / "settings.json.bad"), c.text);
        EXPECT_EQ(Settings(dir.Path()).GetInt("SOUND_ON", 0), 1) << c.text;
    }
}

TEST(SettingsTest, ARepeatedKeyInTheListReadsAsItsLastValue) {
    TempDir dir;
    std::ofstream(dir.Path() / "settings.json")
        << R"([{"Key": "SOUND_ON", "Value": 0}, {"Key": "SOUND_ON", "Value": 1}])";
    Settings s(dir.Path());
    EXPECT_TRUE(s.LastError().empty());
    EXPECT_EQ(s.GetInt("SOUND_ON", -1), 1);
}

TEST(SettingsTest, InMemorySettingsReadAndWriteNoFile) {
    TempDir dir;
    const auto home = dir.Path() / "skerry";
    {
        Settings stored(home);
        stored.SetInt("MUSIC_ON", 0);
    }
    const std::string before = ReadAll(home / "settings.json");
    const char* old = std::getenv("XDG_CONFIG_HOME");
    std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1);
    Settings s = Settings::InMemory();
    EXPECT_TRUE(s.IsInMemory());
    EXPECT_FALSE(s.HasKey("MUSIC_ON")) << "read the folder's file";
    s.SetInt("MUSIC_ON", 1);
    EXPECT_EQ(s.GetInt("MUSIC_ON", 0), 1);
    EXPECT_TRUE(s.LastError().empty()) << s.LastError();
    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(ReadAll(home / "settings.json"), before);
    // The file and the lock its writes took, nothing more.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(home)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"settings.json", "settings.json.lock"}));
}

TEST(SettingsTest, ANamedFileIsUsedWhateverItsNameAndItsFolderIsMade) {
    TempDir dir;
    const auto file = dir.Path() / "a" / "b" / "choices.cfg";
    {
        Settings s = Settings::AtFile(file);
        EXPECT_EQ(s.FilePath(), file);
        s.SetInt("SOUND_ON", 0);
    }
    EXPECT_EQ(Settings::AtFile(file).GetInt("SOUND_ON", 1), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "a" / "b" / "settings.json"));
    // A corrupt named file is kept aside beside it, under its own name.
    std::ofstream(file) << "[oops";
    Settings s = Settings::AtFile(file);
    EXPECT_FALSE(s.HasKey("SOUND_ON"));
    EXPECT_NE(s.LastError().find(file.string()), std::string::npos) << s.LastError();
    s.SetInt("MUSIC_ON", 1);
    EXPECT_EQ(ReadAll(file.string() + ".bad"), "[oops");
    EXPECT_EQ(Settings::AtFile(file).GetInt("MUSIC_ON", 0), 1);
}

TEST(SettingsTest, AStaleTemporaryFromACutOffWriteIsClearedAtStart) {
    TempDir dir;
    std::filesystem::create_directories(dir.Path());
    std::ofstream(dir.Path() / "settings.json") << R"([{"Key": "MUSIC_ON", "Value": 0}])";
    std::ofstream(dir.Path() / "settings.json.tmp") << R"([{"Key": "MUSI)";
    Settings s(dir.Path());
    EXPECT_EQ(s.GetInt("MUSIC_ON", 1), 0) << "the whole file is the one read";
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "settings.json.tmp"));
}

// Two programs (here, threads with settings of their own) writing one file must never lose it: each
// write is a whole file, none fails, and the file ends as one writer's last state.
TEST(SettingsTest, ConcurrentWritersLeaveOneWritersWholeState) {
    TempDir dir;
    const auto file = dir.Path() / "settings.json";
    constexpr int k_writers = 8;
    constexpr int k_rounds = 40;
    std::vector<std::string> errors(k_writers);
    std::vector<std::thread> writers;
    for (int w = 0; w < k_writers; ++w) {
        writers.emplace_back([&, w] {
            Settings s = Settings::AtFile(file);
            for (int round = 0; round < k_rounds; ++round) {
                s.SetInt("WRITER", w);
                s.SetInt("ROUND", round);
                s.SetInt("CHECK", w * 1000 + round);
                if (!s.LastError().empty()) break;
            }
            errors[w] = s.LastError();
        });
    }
    for (auto& t : writers) t.join();
    for (int w = 0; w < k_writers; ++w) EXPECT_EQ(errors[w], "") << "writer " << w;

    Settings after = Settings::AtFile(file);
    EXPECT_TRUE(after.LastError().empty()) << after.LastError();
    EXPECT_EQ(after.Keys(), (std::vector<std::string>{"CHECK", "ROUND", "WRITER"})) << ReadAll(file);
    const int w = after.GetInt("WRITER", -1);
    EXPECT_GE(w, 0);
    EXPECT_LT(w, k_writers);
    EXPECT_EQ(after.GetInt("ROUND", -1), k_rounds - 1) << "the last write was not a writer's last";
    EXPECT_EQ(after.GetInt("CHECK", -1), w * 1000 + k_rounds - 1) << "a file mixed from two writers";
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}
