// Fast-forward and scripted keys through the real program: the speed button and its key cycle 1×, 2×, 3×
// only while the game makes the player wait (from a drop's reveals through the fight to the camera's
// return) and fall back to 1× when the waiting ends, and a game at 3× is the same game.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/EngineFixture.h"
#include "support/RunProgram.h"

using skerry_test::ReadAll;
using skerry_test::RunSkerry;
using skerry_test::TempDir;

namespace {

constexpr double k_Frame = 1.0 / 30;
// After a fight the camera comes back to the whole map 2 s after its end, in 0.3 s.
constexpr double k_CameraBack = 2.3;

nlohmann::json RunScript(const nlohmann::json& script) {
    TempDir dir;
    auto file = dir.Path() / "script.json";
    auto out = dir.Path() / "report.json";
    std::ofstream(file) << script.dump();
    auto run = RunSkerry("--headless --script " + file.string() + " --out " + out.string());
    EXPECT_EQ(run.status, 0) << run.output;
    return nlohmann::json::parse(ReadAll(out));
}

std::vector<nlohmann::json> Events(const nlohmann::json& report, const std::string& kind) {
    std::vector<nlohmann::json> out;
    for (const auto& e : report["events"])
        if (e["kind"] == kind) out.push_back(e);
    return out;
}

// The fights of a report: [start, end) in seconds of the run.
std::vector<std::pair<double, double>> Fights(const nlohmann::json& report) {
    std::vector<std::pair<double, double>> out;
    for (const auto& e : Events(report, "state")) {
        double t = e["t"].get<double>();
        bool open = !out.empty() && out.back().second < 0;
        if (e["value"] == "Combat") {
            if (!open) out.push_back({t, -1});
        } else if (!out.empty() && out.back().second < 0)
            out.back().second = t;
    }
    return out;
}

// The report without what only the speed changes: its "speed" events and fields, and the count of
// shown frames.
nlohmann::json WithoutSpeed(nlohmann::json report) {
    report.erase("shownFrames");
    nlohmann::json events = nlohmann::json::array();
    for (const auto& e : report["events"])
        if (e["kind"] != "speed") events.push_back(e);
    report["events"] = events;
    report["final"].erase("speed");
    for (auto& [name, state] : report["snapshots"].items()) state.erase("speed");
    return report;
}

// A script of one placement next to the starting land of the first map that leads to a fight, and
// the fights of its run. The first placement that does, from a few around the start: which one does
// depends on the map and the shop, which designers change.
nlohmann::json FightScript(std::vector<std::pair<double, double>>& fights) {
    const std::pair<const char*, std::array<int, 2>> tries[] = {
        {"A", {4, 0}}, {"B", {4, 1}}, {"A", {2, 2}}, {"A", {3, 2}}, {"A", {1, 0}},
        {"A", {1, 1}}, {"B", {4, 0}}, {"B", {2, 2}}, {"B", {1, 0}},
    };
    for (const auto& [slot, tile] : tries) {
        // The game scene loads 1.1 s in; its first draw comes a little later.
        nlohmann::json script = {{"seed", 3}, {"seconds", 40}, {"actions", nlohmann::json::array()}};
        script["actions"].push_back({{"at", 4.6}, {"place", {{"slot", slot}, {"tile", tile}}}});
        nlohmann::json r = RunScript(script);
        fights = Fights(r);
        if (!fights.empty() && fights[0].second > fights[0].first + 2.0) return script;
    }
    ADD_FAILURE() << "no placement next to the start leads to a fight that ends";
    fights.clear();
    return {};
}

void AddAction(nlohmann::json& script, double at, const std::string& kind, const nlohmann::json& payload) {
    script["actions"].push_back({{"at", at}, {kind, payload}});
}

TEST(FastForwardTest, AFightAtThreeTimesIsTheSameFightInFewerShownFrames) {
    std::vector<std::pair<double, double>> fights;
    nlohmann::json script = FightScript(fights);
    ASSERT_FALSE(fights.empty());
    const double start = fights[0].first;
    const double end = fights[0].second;
    for (double at : {start - 1, start + 0.5, start + 1.5, end + 1})
        AddAction(script, at, "snapshot", std::to_string(at));
    nlohmann::json slow = RunScript(script);
    EXPECT_EQ(slow["shownFrames"], slow["frames"]);
    EXPECT_TRUE(Events(slow, "speed").empty());
    EXPECT_EQ(slow["final"]["speed"], 1);

    // 2× a few frames into the fight, 3× a second later, and back to 1× by itself once the camera is
    // back after it.
    nlohmann::json early = script;
    AddAction(script, start + 0.1, "key", "F");
    AddAction(script, start + 1.1, "key", "f");
    nlohmann::json fast = RunScript(script);
    ASSERT_EQ(fast["snapshots"].size(), 4u);
    EXPECT_EQ(fast["snapshots"][std::to_string(start + 1.5)]["speed"], 3);
    EXPECT_EQ(WithoutSpeed(fast).dump(1), WithoutSpeed(slow).dump(1));

    auto speeds = Events(fast, "speed");
    ASSERT_EQ(speeds.size(), 3u) << nlohmann::json(speeds).dump();
    EXPECT_EQ(speeds[0]["speed"], 2);
    EXPECT_EQ(speeds[1]["speed"], 3);
    EXPECT_EQ(speeds[2]["speed"], 1);
    EXPECT_NEAR(speeds[2]["t"].get<double>(), end + k_CameraBack, 2 * k_Frame + 1e-6);
    // At N× a shown frame holds N steps: the second at 2× saves 30 shown frames, the rest of the
    // fight at 3× two of every three.
    double at2 = speeds[1]["t"].get<double>() - speeds[0]["t"].get<double>();
    double at3 = speeds[2]["t"].get<double>() - speeds[1]["t"].get<double>();
    double saved = at2 / k_Frame / 2 + at3 / k_Frame * 2 / 3;
    long frames = fast["frames"].get<long>();
    long shown = fast["shownFrames"].get<long>();
    EXPECT_EQ(frames, slow["frames"].get<long>());
    EXPECT_NEAR(static_cast<double>(frames - shown), saved, 3.0);

    // The wait between the drop and the fight: 3× from a second after the drop (the reveals act
    // 2.5 s after it, the fight starts 2 s later), through the fight and the camera's return.
    const double drop = Events(slow, "place")[0]["t"].get<double>();
    AddAction(early, drop + 1, "key", "F");
    AddAction(early, drop + 1, "key", "F");
    nlohmann::json waited = RunScript(early);
    EXPECT_EQ(waited["snapshots"][std::to_string(start - 1)]["speed"], 3);
    EXPECT_EQ(WithoutSpeed(waited).dump(1), WithoutSpeed(slow).dump(1));
    auto waitSpeeds = Events(waited, "speed");
    ASSERT_EQ(waitSpeeds.size(), 3u) << nlohmann::json(waitSpeeds).dump();
    EXPECT_LT(waitSpeeds[1]["t"].get<double>(), start);
    EXPECT_EQ(waitSpeeds[2]["speed"], 1);
    EXPECT_NEAR(waitSpeeds[2]["t"].get<double>(), end + k_CameraBack, 2 * k_Frame + 1e-6);
    // Most of the waiting before the fight and all of the fight and the camera's return at 3×.
    const double waitAt2 = waitSpeeds[1]["t"].get<double>() - waitSpeeds[0]["t"].get<double>();
    const double waitAt3 = waitSpeeds[2]["t"].get<double>() - waitSpeeds[1]["t"].get<double>();
    EXPECT_NEAR(static_cast<double>(frames - waited["shownFrames"].get<long>()),
                waitAt2 / k_Frame / 2 + waitAt3 / k_Frame * 2 / 3, 3.0);
}

TEST(FastForwardTest, KeyAndButtonCycleTheSpeedOnlyWhileTheGameMakesThePlayerWait) {
    std::vector<std::pair<double, double>> fights;
    nlohmann::json script = FightScript(fights);
    ASSERT_FALSE(fights.empty());
    const double start = fights[0].first;
    const double end = fights[0].second;

    // Before a drop the key does nothing and the button is not there to press.
    AddAction(script, 3.0, "key", "F");
    AddAction(script, 3.0, "press", "Speed");
    AddAction(script, 3.2, "snapshot", "explore");
    // In the fight: key, key, key, button, button by its caption: 2×, 3×, 1×, 2×, 3×.
    AddAction(script, start + 0.1, "key", "F");
    AddAction(script, start + 0.2, "key", "F");
    AddAction(script, start + 0.3, "snapshot", "at3");
    AddAction(script, start + 0.3, "key", "F");
    AddAction(script, start + 0.4, "snapshot", "at1");
    AddAction(script, start + 0.4, "press", "Speed");
    AddAction(script, start + 0.6, "snapshot", "at2");
    AddAction(script, start + 0.6, "press", "2\u00D7");
    AddAction(script, start + 0.8, "snapshot", "at3again");
    // The speed holds while the camera comes back, then falls to 1×, and the key does nothing more.
    AddAction(script, end + 0.2, "snapshot", "after");
    AddAction(script, end + k_CameraBack + 0.3, "snapshot", "back");
    AddAction(script, end + k_CameraBack + 0.4, "key", "F");
    nlohmann::json r = RunScript(script);

    auto errors = Events(r, "error");
    ASSERT_EQ(errors.size(), 1u) << nlohmann::json(errors).dump();
    EXPECT_EQ(errors[0]["action"], "press");
    EXPECT_NE(errors[0]["reason"].get<std::string>().find("\"Speed\""), std::string::npos);
    const struct {
        const char* snapshot;
        int speed;
    } expected[] = {{"explore", 1},  {"at3", 3},   {"at1", 1}, {"at2", 2},
                    {"at3again", 3}, {"after", 3}, {"back", 1}};
    for (const auto& e : expected) EXPECT_EQ(r["snapshots"][e.snapshot]["speed"], e.speed) << e.snapshot;
    std::vector<int> got;
    for (const auto& e : Events(r, "speed")) {
        got.push_back(e["speed"].get<int>());
        EXPECT_GE(e["t"].get<double>(), start) << e.dump();
        EXPECT_LE(e["t"].get<double>(), end + k_CameraBack + 2 * k_Frame + 1e-6) << e.dump();
    }
    EXPECT_EQ(got, (std::vector<int>{2, 3, 1, 2, 3, 1}));
    EXPECT_EQ(r["final"]["speed"], 1);
}

TEST(FastForwardTest, ABadKeyNameIsABadScriptNamingFileActionAndField) {
    TempDir dir;
    const std::pair<const char*, const char*> cases[] = {
        {R"({"actions": [{"at": 1, "snapshot": "a"}, {"at": 2, "key": "Fast"}]})",
         "actions[1].key: \"Fast\" is not a key"},
        {R"({"actions": [{"at": 1, "key": ""}]})", "actions[0].key: \"\" is not a key"},
        {R"({"actions": [{"at": 1, "key": 70}]})", "actions[0].key: must be an SDL key name"},
    };
    for (const auto& [text, needle] : cases) {
        auto file = dir.Path() / "keys.json";
        std::ofstream(file) << text;
        auto run = RunSkerry("--headless --seconds 1 --script " + file.string());
        EXPECT_EQ(run.status, 2) << text;
        EXPECT_NE(run.output.find(file.string() + ": " + needle), std::string::npos) << run.output;
    }
}

}  // namespace
