// The pause menu through the real program: Escape stops the game clock and everything that waits on
// it, the menu's buttons answer `press` and the keyboard, and a paused game is the same game, later.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Settings.h"
#include "support/EngineFixture.h"
#include "support/RunProgram.h"

using skerry_test::ReadAll;
using skerry_test::RunSkerry;
using skerry_test::TempDir;

namespace {

constexpr double k_Frame = 1.0 / 30;

struct Outcome {
    nlohmann::json report;
    std::string text;  // the report as written
};

// `options` go on the command line as well (for example "--island 3").
Outcome RunScript(const nlohmann::json& script, const std::string& options = "") {
    TempDir dir;
    auto file = dir.Path() / "script.json";
    auto out = dir.Path() / "report.json";
    std::ofstream(file) << script.dump();
    auto run = RunSkerry("--headless --script " + file.string() + " --out " + out.string() + " " + options);
    EXPECT_EQ(run.status, 0) << run.output;
    std::string text = ReadAll(out);
    return {nlohmann::json::parse(text), text};
}

std::vector<nlohmann::json> Events(const nlohmann::json& report, const std::string& kind) {
    std::vector<nlohmann::json> out;
    for (const auto& e : report["events"])
        if (e["kind"] == kind) out.push_back(e);
    return out;
}

nlohmann::json Script(double seconds, std::vector<nlohmann::json> actions) {
    return {{"seed", 3}, {"seconds", seconds}, {"actions", actions}};
}

// One placement next to the start that reveals enemies, so a fight is on its way (2 s after the
// reveal, by a delayed call) when the menu opens: the first of a few that does, since designers change
// the maps and the shop.
nlohmann::json FightPlacement() {
    const std::pair<const char*, std::array<int, 2>> tries[] = {
        {"B", {4, 1}}, {"A", {4, 0}}, {"A", {2, 2}}, {"A", {1, 0}}, {"B", {1, 0}}, {"B", {2, 2}},
    };
    for (const auto& [slot, tile] : tries) {
        nlohmann::json place = {{"at", 4.6}, {"place", {{"slot", slot}, {"tile", tile}}}};
        Outcome r = RunScript(Script(14, {place}));
        for (const auto& e : Events(r.report, "state"))
            if (e["value"] == "Combat") return place;
    }
    ADD_FAILURE() << "no placement near the start leads to a fight";
    return nlohmann::json();
}

TEST(PauseMenuTest, APausedGameStandsStillAndGoesOnAsTheSameGameLater) {
    nlohmann::json place = FightPlacement();
    ASSERT_FALSE(place.is_null());
    // The menu opens 1 s after the drop, while the tiles act and the fight is still to come, and stays
    // open 4 s: longer than the fight's 2 s wait after the reveal.
    const double pauseAt = 5.6;
    const double resumeAt = 9.6;
    Outcome plain = RunScript(Script(20, {place}));
    nlohmann::json actions = {place,
                              {{"at", pauseAt - 0.1}, {"snapshot", "before"}},
                              {{"at", pauseAt}, {"key", "Escape"}},
                              {{"at", pauseAt + 0.5}, {"snapshot", "paused"}},
                              {{"at", resumeAt - 0.1}, {"snapshot", "stillPaused"}},
                              {{"at", resumeAt}, {"press", "Resume"}},
                              {{"at", resumeAt + 0.5}, {"snapshot", "resumed"}}};
    Outcome paused = RunScript(Script(24, actions));
    const nlohmann::json& snaps = paused.report["snapshots"];

    EXPECT_EQ(snaps["before"]["paused"], false);
    EXPECT_TRUE(snaps["before"]["menu"].is_null());
    for (const char* name : {"paused", "stillPaused"}) {
        SCOPED_TRACE(name);
        const nlohmann::json& s = snaps[name];
        EXPECT_EQ(s["paused"], true);
        EXPECT_EQ(s["menu"], "Pause");
        // Application time runs, so the menu works; the game's clock and everything on it stand still.
        EXPECT_GT(s["t"].get<double>(), pauseAt);
        EXPECT_EQ(s["gameTime"], snaps["paused"]["gameTime"]);
        EXPECT_NEAR(s["gameTime"].get<double>(), pauseAt + k_Frame, 1e-6);
        EXPECT_EQ(s["troops"], snaps["paused"]["troops"]);
        EXPECT_EQ(s["camera"], snaps["paused"]["camera"]);
        EXPECT_EQ(s["gameState"], snaps["before"]["gameState"]);
    }
    EXPECT_EQ(snaps["resumed"]["paused"], false);
    EXPECT_TRUE(snaps["resumed"]["menu"].is_null());
    EXPECT_GT(snaps["resumed"]["gameTime"].get<double>(), snaps["paused"]["gameTime"].get<double>());

    // Opened by the key in the frame after it, closed by the click's release.
    auto menus = Events(paused.report, "menu");
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[0]["open"], true);
    EXPECT_EQ(menus[1]["open"], false);
    const double opened = menus[0]["t"].get<double>();
    const double shift = menus[1]["t"].get<double>() - opened;
    const long shiftFrames = menus[1]["frame"].get<long>() - menus[0]["frame"].get<long>();
    EXPECT_NEAR(shift, resumeAt - pauseAt + k_Frame, 1e-6);

    // Every event of the plain game, the fight included, comes in the paused one at the same frame
    // or the pause's length later: nothing fired behind the menu and nothing was lost. (Only the menu
    // and the button's click are new.)
    std::vector<nlohmann::json> later;
    for (nlohmann::json e : paused.report["events"]) {
        if (e["kind"] == "menu" || (e["kind"] == "sound" && e["name"] == "Button_Press")) continue;
        // The frame says when; the time is the same frame in seconds.
        if (e["t"].get<double>() > opened) e["frame"] = e["frame"].get<long>() - shiftFrames;
        e.erase("t");
        later.push_back(e);
    }
    nlohmann::json plainEvents = plain.report["events"];
    for (auto& e : plainEvents) e.erase("t");
    ASSERT_GE(later.size(), plainEvents.size());
    bool fought = false;
    for (size_t i = 0; i < plainEvents.size(); ++i) {
        ASSERT_EQ(later[i], plainEvents[i]) << "event " << i;
        fought = fought || (plainEvents[i]["kind"] == "state" && plainEvents[i]["value"] == "Combat");
    }
    EXPECT_TRUE(fought) << "the fight never started";

    // The same script, the same report, byte for byte.
    EXPECT_EQ(RunScript(Script(24, actions)).text, paused.text);
}

TEST(PauseMenuTest, TheKeyboardReachesEveryButtonAndTheFullscreenKeys) {
    auto key = [](double at, const char* name) { return nlohmann::json{{"at", at}, {"key", name}}; };
    // On Resume when it opens; Down twice is Fullscreen, pressed with Return. Alt+Return and F11 switch
    // without pressing the focused button; Up three times wraps round to Quit, and Space presses it.
    Outcome r = RunScript(Script(20, {key(4.0, "Escape"),
                                      key(4.1, "Down"),
                                      key(4.2, "Down"),
                                      key(4.3, "Return"),
                                      {{"at", 4.4}, {"snapshot", "fullscreen"}},
                                      key(4.5, "Alt+Return"),
                                      key(4.6, "F11"),
                                      {{"at", 4.7}, {"snapshot", "stillOpen"}},
                                      key(4.8, "Up"),
                                      key(4.9, "Up"),
                                      key(5.0, "Shift+Tab"),
                                      key(5.1, "Space")}));
    const nlohmann::json& snaps = r.report["snapshots"];
    EXPECT_EQ(snaps["fullscreen"]["fullscreen"], true);
    EXPECT_EQ(snaps["fullscreen"]["menu"], "Pause");
    EXPECT_EQ(snaps["stillOpen"]["menu"], "Pause");
    std::vector<bool> switched;
    for (const auto& e : Events(r.report, "fullscreen")) switched.push_back(e["fullscreen"].get<bool>());
    EXPECT_EQ(switched, (std::vector<bool>{true, false, true}));
    // Quit ends the run with the frame that takes Space, long before its 20 s; the report is written.
    EXPECT_NEAR(r.report["final"]["t"].get<double>(), 5.1 + k_Frame, 1e-6);
    EXPECT_EQ(r.report["final"]["fullscreen"], true);
    EXPECT_EQ(Events(r.report, "menu").size(), 1u);

    // Space on the focus it opens with resumes; Escape opens and closes.
    Outcome resumed = RunScript(Script(6, {key(4.0, "Escape"),
                                           key(4.2, "Space"),
                                           key(4.4, "Escape"),
                                           {{"at", 4.5}, {"snapshot", "open"}},
                                           key(4.6, "Escape")}));
    auto menus = Events(resumed.report, "menu");
    ASSERT_EQ(menus.size(), 4u);
    for (size_t i = 0; i < menus.size(); ++i) EXPECT_EQ(menus[i]["open"], i % 2 == 0) << i;
    EXPECT_EQ(resumed.report["snapshots"]["open"]["paused"], true);
    EXPECT_EQ(resumed.report["final"]["paused"], false);
}

TEST(PauseMenuTest, KeysTypedFasterThanTheFramesAllCountInTheOrderTyped) {
    // Every key at one moment, as a quick typist's land between two frames: Escape opens the menu on
    // Resume, each Tab moves the focus one place on (Resume, Restart, Fullscreen, Music, its volume,
    // Effects, its volume, Quit), and Return presses the button reached. The last key counts in the frame
    // after the others.
    struct Case {
        int tabs;
        bool quits;       // the focus reached Quit
        bool fullscreen;  // the focus reached Fullscreen
    };
    const Case cases[] = {{2, false, true}, {7, true, false}};
    const double at = 4.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tabs);
        std::vector<nlohmann::json> actions = {{{"at", at}, {"key", "Escape"}}};
        for (int i = 0; i < c.tabs; ++i) actions.push_back({{"at", at}, {"key", "Tab"}});
        actions.push_back({{"at", at}, {"key", "Return"}});
        Outcome r = RunScript(Script(6, actions));
        const double keysDone = at + static_cast<double>(c.tabs + 2) * k_Frame;
        EXPECT_EQ(Events(r.report, "menu").size(), 1u);
        EXPECT_EQ(Events(r.report, "fullscreen").size(), c.fullscreen ? 1u : 0u);
        if (c.quits) {
            EXPECT_NEAR(r.report["final"]["t"].get<double>(), keysDone, 1e-6);
        } else {
            EXPECT_EQ(r.report["final"]["menu"], "Pause");
            EXPECT_EQ(r.report["final"]["fullscreen"], true);
        }
    }
}

// The game's own events from the load of its scene on, with times from that load: what makes one game
// the same as another.
std::vector<std::string> GameFrom(const nlohmann::json& report, double sceneAt) {
    std::vector<std::string> out;
    for (const auto& e : report["events"]) {
        double t = e["t"].get<double>();
        if (t < sceneAt - 1e-6) continue;
        std::string kind = e["kind"];
        std::string what = kind == "state"   ? e["value"].get<std::string>()
                           : kind == "spawn" ? e["type"].get<std::string>()
                           : kind == "draw"  ? std::to_string(e["index"].get<int>())
                           : kind == "panel" ? e["win"].dump()
                                             : "";
        if (kind == "state" || kind == "spawn" || kind == "draw" || kind == "panel")
            out.push_back(std::to_string(static_cast<int>(std::lround((t - sceneAt) * 30))) + " " + kind +
                          " " + what);
    }
    return out;
}

TEST(PauseMenuTest, RestartStartsANewGameAsRetryDoes) {
    Outcome r = RunScript(Script(20, {{{"at", 4.6}, {"place", {{"slot", "A"}, {"tile", {4, 0}}}}},
                                      {{"at", 5.0}, {"key", "Escape"}},
                                      {{"at", 5.5}, {"press", "Restart"}}}));
    std::vector<double> scenes;
    for (const auto& e : Events(r.report, "scene"))
        if (e["name"] == "1_Game") scenes.push_back(e["t"].get<double>());
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_GT(scenes[1], 5.5);
    // A new game: unpaused, no menu, a full purse and the land it starts with; not lost while it sets up.
    const nlohmann::json& final = r.report["final"];
    EXPECT_EQ(final["paused"], false);
    EXPECT_TRUE(final["menu"].is_null());
    EXPECT_EQ(final["coins"], 30);
    EXPECT_EQ(final["gameState"], "Explore");
    EXPECT_EQ(final["panel"]["open"], false);
    EXPECT_NEAR(final["gameTime"].get<double>(), final["t"].get<double>() - (5.5 - 5.0), 0.2);
    // The same game, event for event, as the first game of a fresh run for as long.
    double played = 20 - scenes[1];
    Outcome fresh = RunScript(Script(1.1 + played, {}));
    std::vector<std::string> restarted = GameFrom(r.report, scenes[1]);
    EXPECT_GE(restarted.size(), 4u);
    EXPECT_EQ(restarted, GameFrom(fresh.report, 1.1));
}

// Restart plays the run's island again, unlike a defeat's Retry, which goes back to the first. A run
// on its seventh island (six won) restarts from the menu; the new game is looked at as soon as its map
// stands, before anything in it could have ended it.
TEST(PauseMenuTest, RestartKeepsTheRunsIsland) {
    Outcome r = RunScript(Script(7, {{{"at", 4.9}, {"snapshot", "before"}},
                                     {{"at", 5.0}, {"key", "Escape"}},
                                     {{"at", 5.5}, {"press", "Restart"}},
                                     {{"at", 6.2}, {"snapshot", "after"}}}),
                          "--island 7");
    std::vector<double> scenes;
    for (const auto& e : Events(r.report, "scene"))
        if (e["name"] == "1_Game") scenes.push_back(e["t"].get<double>());
    ASSERT_EQ(scenes.size(), 2u);
    ASSERT_GT(scenes[1], 5.5);
    ASSERT_LT(scenes[1], 6.2);
    double init = -1;
    for (const auto& e : Events(r.report, "state"))
        if (e["value"] == "Init" && e["t"].get<double>() > scenes[1] && init < 0) init = e["t"].get<double>();
    ASSERT_GT(init, 0) << "the new game started";
    ASSERT_LT(init, 6.2);

    const nlohmann::json& before = r.report["snapshots"]["before"];
    const nlohmann::json& after = r.report["snapshots"]["after"];
    EXPECT_EQ(before["mapCount"], 6);
    EXPECT_EQ(before["mapName"], "Map/Map_Lair");
    EXPECT_EQ(before["island"], "Island 7");
    for (const char* field : {"mapCount", "mapName", "island"})
        EXPECT_EQ(after[field], before[field]) << field;
    // The new game's map, laid out for that island: the same skulls as before the restart.
    auto skulls = [](const nlohmann::json& s) {
        std::vector<std::array<int, 3>> out;
        for (const auto& t : s["tiles"])
            if (t["contents"] == "enemies")
                out.push_back({t["x"].get<int>(), t["y"].get<int>(), t["skulls"].get<int>()});
        return out;
    };
    EXPECT_FALSE(skulls(before).empty());
    EXPECT_EQ(skulls(after), skulls(before));
}

TEST(PauseMenuTest, PressReachesTheMenusButtonsAndNotTheOnesItCovers) {
    auto press = [](double at, const char* caption) {
        return nlohmann::json{{"at", at}, {"press", caption}};
    };
    Outcome r = RunScript(Script(6, {{{"at", 4.0}, {"key", "Escape"}},
                                     press(4.2, "Music"),
                                     press(4.4, "MenuMusic"),
                                     press(4.6, "Resume"),
                                     press(4.8, "Music")}));
    std::vector<int> errors;
    for (const auto& e : Events(r.report, "error")) {
        errors.push_back(e["index"].get<int>());
        EXPECT_NE(e["reason"].get<std::string>().find("covered"), std::string::npos) << e.dump();
    }
    // The corner switch under the menu cannot be touched; the menu's own switch and Resume can, and
    // once the menu is gone the corner switch can too.
    EXPECT_EQ(errors, (std::vector<int>{1}));
    EXPECT_EQ(Events(r.report, "menu").size(), 2u);
    int clicks = 0;
    for (const auto& e : Events(r.report, "sound")) clicks += e["name"] == "Button_Press";
    EXPECT_EQ(clicks, 3);
}

TEST(PauseMenuTest, AFightAtThreeTimesIsPausedAtOneStepAFrameAndKeepsItsSpeed) {
    nlohmann::json place = FightPlacement();
    ASSERT_FALSE(place.is_null());
    // Find when the fight starts, then speed it up twice (3×), pause, try the speed key behind the
    // menu, and resume.
    Outcome plain = RunScript(Script(14, {place}));
    double combat = -1;
    for (const auto& e : Events(plain.report, "state"))
        if (e["value"] == "Combat" && combat < 0) combat = e["t"].get<double>();
    ASSERT_GT(combat, 0);
    const double pauseAt = combat + 0.5;
    auto at = [](double t, nlohmann::json action) {
        action["at"] = t;
        return action;
    };
    Outcome r = RunScript(Script(
        combat + 3, {place, at(combat + 0.1, {{"key", "F"}}), at(combat + 0.2, {{"key", "F"}}),
                     at(pauseAt, {{"key", "Escape"}}), at(pauseAt + 0.3, {{"snapshot", "a"}}),
                     at(pauseAt + 0.5, {{"key", "F"}}), at(pauseAt + 1.3, {{"snapshot", "b"}}),
                     at(pauseAt + 1.5, {{"key", "Escape"}}), at(pauseAt + 1.7, {{"snapshot", "after"}})}));
    const nlohmann::json& snaps = r.report["snapshots"];
    // The chosen speed stays through the pause, the key does nothing behind the menu, and it is
    // there again after it.
    for (const char* name : {"a", "b", "after"}) EXPECT_EQ(snaps[name]["speed"], 3) << name;
    EXPECT_EQ(snaps["b"]["paused"], true);
    std::vector<int> speeds;
    for (const auto& e : Events(r.report, "speed")) speeds.push_back(e["speed"].get<int>());
    ASSERT_GE(speeds.size(), 2u);
    EXPECT_EQ(speeds[0], 2);
    EXPECT_EQ(speeds[1], 3);
    for (size_t i = 2; i < speeds.size(); ++i)
        EXPECT_EQ(speeds[i], 1) << "only the fall back after the fight";
    EXPECT_EQ(snaps["b"]["gameTime"], snaps["a"]["gameTime"]);

    // Behind the menu one step is one shown frame (at 3× it would be one in three): the same run cut
    // at the pause, and 1 s into it.
    std::vector<nlohmann::json> upToPause = {place, at(combat + 0.1, {{"key", "F"}}),
                                             at(combat + 0.2, {{"key", "F"}})};
    Outcome cut = RunScript(Script(pauseAt, upToPause));
    upToPause.push_back(at(pauseAt, {{"key", "Escape"}}));
    Outcome second = RunScript(Script(pauseAt + 1, upToPause));
    long shown = second.report["shownFrames"].get<long>() - cut.report["shownFrames"].get<long>();
    EXPECT_GE(shown, 29);
    EXPECT_LE(shown, 30);
}

TEST(PauseMenuTest, TheMouseMovedOntoAButtonTakesTheFocusAndOneRestingThereDoesNot) {
    auto key = [](double at, const char* name) { return nlohmann::json{{"at", at}, {"key", name}}; };
    // The mouse rests over the spot where the menu's Fullscreen button will be (on the map, nothing
    // there to press) when the menu opens: Space still resumes. Then a click on Fullscreen leaves the
    // mouse on it, and Return presses it again.
    Outcome r = RunScript(Script(6, {{{"at", 4.0}, {"click", {200, 473}}},
                                     key(4.2, "Escape"),
                                     key(4.4, "Space"),
                                     key(4.6, "Escape"),
                                     {{"at", 4.8}, {"press", "Fullscreen"}},
                                     key(5.0, "Return")}));
    std::vector<bool> switched;
    for (const auto& e : Events(r.report, "fullscreen")) switched.push_back(e["fullscreen"].get<bool>());
    EXPECT_EQ(switched, (std::vector<bool>{true, false}));
    std::vector<bool> menus;
    for (const auto& e : Events(r.report, "menu")) menus.push_back(e["open"].get<bool>());
    EXPECT_EQ(menus, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(Events(r.report, "error").empty());
}

}  // namespace

// The sliders under the switches: the keyboard reaches the music's (four places after Resume) and
// Left moves it by tenths; a mouse drags the effects' past its left end to 0, a finger's tap sets it
// where it lands. Each change is stored at once; a stored volume out of range plays at full, is said,
// and stays in the file until the player moves that slider.
TEST(PauseMenuTest, TheVolumeSlidersFollowTheKeysTheMouseAndAFingerAndAreStored) {
    TempDir dir;
    const auto settings = dir.Path() / "settings.json";
    std::ofstream(settings)
        << R"([{"Key": "MUSIC_VOLUME", "Value": 250}, {"Key": "SOUND_VOLUME", "Value": 90}])";
    // The effects' bar in view pixels: x from 133 to 323 on the row at y 683.
    auto touch = [](double at, const char* phase, double x) {
        return nlohmann::json{{"at", at},
                              {"pointer", {{"phase", phase}, {"point", {x, 683}}, {"touch", true}}}};
    };
    std::vector<nlohmann::json> actions = {{{"at", 3.9}, {"snapshot", "before"}},
                                           {{"at", 4.0}, {"key", "Escape"}}};
    for (int i = 0; i < 4; ++i) actions.push_back({{"at", 4.1}, {"key", "Tab"}});
    actions.push_back({{"at", 4.3}, {"key", "Left"}});
    actions.push_back({{"at", 4.4}, {"key", "Left"}});
    actions.push_back({{"at", 4.5}, {"key", "Return"}});  // a slider has nothing to press
    actions.push_back({{"at", 4.6}, {"snapshot", "keys"}});
    actions.push_back({{"at", 4.7}, {"drag", {{"from", {300, 683}}, {"to", {20, 683}}, {"frames", 10}}}});
    actions.push_back({{"at", 5.3}, {"snapshot", "dragged"}});
    actions.push_back(touch(5.5, "down", 228));
    actions.push_back(touch(5.6, "up", 228));
    actions.push_back({{"at", 5.8}, {"snapshot", "tapped"}});
    Outcome r = RunScript(Script(6, actions), "--settings " + settings.string());
    const nlohmann::json& snaps = r.report["snapshots"];
    EXPECT_EQ(snaps["before"]["volume"], (nlohmann::json{{"music", 1.0}, {"sfx", 0.9f}}));
    auto said = Events(r.report, "settings");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0]["reason"].get<std::string>().find("MUSIC_VOLUME"), std::string::npos) << said[0];
    EXPECT_NE(said[0]["reason"].get<std::string>().find("250"), std::string::npos) << said[0];
    EXPECT_EQ(snaps["keys"]["menu"], "Pause");
    EXPECT_NEAR(snaps["keys"]["volume"]["music"].get<double>(), 0.8, 1e-6);
    EXPECT_NEAR(snaps["keys"]["volume"]["sfx"].get<double>(), 0.9, 1e-6);
    EXPECT_EQ(snaps["dragged"]["volume"]["sfx"], 0.0);
    EXPECT_NEAR(snaps["tapped"]["volume"]["sfx"].get<double>(), 0.5, 0.01);
    EXPECT_NEAR(snaps["tapped"]["volume"]["music"].get<double>(), 0.8, 1e-6);
    const engine::Settings stored = engine::Settings::AtFile(settings);
    EXPECT_EQ(stored.GetInt("MUSIC_VOLUME", -1), 80);
    EXPECT_EQ(stored.GetInt("SOUND_VOLUME", -1), 50);
}
