// Whole runs of the real program, headless: report contents, determinism, and bad input.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "support/EngineFixture.h"
#include "support/RunProgram.h"

using skerry_test::ReadAll;
using skerry_test::RunResult;
using skerry_test::RunSkerry;
using skerry_test::TempDir;

namespace {

TEST(HeadlessRunTest, ScriptedRunWritesSnapshotsAndIsByteIdenticalForOneSeed) {
    TempDir dir;
    auto script = dir.Path() / "s.json";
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
    EXPECT_EQ(report["frames"], 60);
    EXPECT_EQ(report["snapshots"]["mid"]["t"], 1.5);
    EXPECT_EQ(report["snapshots"]["mid"]["frame"], 45);
    EXPECT_EQ(report["snapshots"]["start"]["frame"], 0);
    EXPECT_EQ(report["final"]["t"], 2.0);
    EXPECT_EQ(report["final"]["scene"], "1_Game");
    ASSERT_FALSE(report["events"].empty());
    EXPECT_EQ(report["events"][0]["kind"], "scene");
    EXPECT_EQ(report["events"][0]["name"], "1_Game");

    // The command line beats the script.
    ASSERT_EQ(
        RunSkerry("--headless --seed 9 --seconds 1 --script " + script.string() + " --out " + a.string())
            .status,
        0);
    report = nlohmann::json::parse(ReadAll(a));
    EXPECT_EQ(report["seed"], 9);
    EXPECT_EQ(report["frames"], 30);
}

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
    };
    for (const Case& c : cases) {
        std::string args = "--headless --seconds 1 " + c.args;
        if (!c.script.empty()) {
            auto file = dir.Path() / "bad.json";
            std::ofstream(file) << c.script;
            args += " --script " + file.string();
        }
        RunResult r = RunSkerry(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.output.find(c.needle), std::string::npos) << r.output;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    }
}

TEST(HeadlessRunTest, WindowWithoutDisplayPointsAtHeadless) {
    RunResult r;
    std::string cmd =
        std::string("env -u DISPLAY -u WAYLAND_DISPLAY ") + SKERRY_EXECUTABLE + " --seconds 1 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[512];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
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
    EXPECT_EQ(version.output.rfind("skerry ", 0), 0u);
}

}  // namespace
