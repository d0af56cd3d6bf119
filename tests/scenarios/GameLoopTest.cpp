// Whole games on the first map through the real program: pieces placed by scripted drags, fights, the
// chest, the boss, the exit and both game-over panels, with the timelines of reveals and squads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/EngineFixture.h"
#include "support/RunProgram.h"

using skerry_test::ReadAll;
using skerry_test::RunSkerry;
using skerry_test::TempDir;

namespace {

constexpr double k_Frame = 1.0 / 30;

struct Game {
    nlohmann::json report;
    std::vector<nlohmann::json> events;

    // Events of `kind` whose fields include every field of `match`.
    std::vector<nlohmann::json> All(const std::string& kind,
                                    const nlohmann::json& match = nlohmann::json::object()) const {
        std::vector<nlohmann::json> out;
        for (const auto& e : events) {
            if (e["kind"] != kind) continue;
            bool ok = true;
            for (auto& [k, v] : match.items()) ok = ok && e.contains(k) && e[k] == v;
            if (ok) out.push_back(e);
        }
        return out;
    }
    double T(const nlohmann::json& e) const { return e["t"].get<double>(); }
};

// The run opens on the boot screen; the game scene starts this many seconds in (33 frames).
constexpr double k_GameStart = 1.1;

// Plays `script`, whose times ("at", "seconds") count from the start of the first game, not of the run.
Game Play(const std::string& script) {
    nlohmann::json shifted = nlohmann::json::parse(script);
    if (shifted.contains("seconds")) shifted["seconds"] = shifted["seconds"].get<double>() + k_GameStart;
    for (auto& a : shifted["actions"]) a["at"] = a["at"].get<double>() + k_GameStart;
    TempDir dir;
    auto file = dir.Path() / "game.json";
    auto out = dir.Path() / "report.json";
    std::ofstream(file) << shifted.dump();
    auto run = RunSkerry("--headless --script " + file.string() + " --out " + out.string());
    EXPECT_EQ(run.status, 0) << run.output;
    Game g;
    g.report = nlohmann::json::parse(ReadAll(out));
    for (const auto& e : g.report["events"]) g.events.push_back(e);
    // The shift above is only right if the game starts when it says; and the boot screen shows once.
    auto scenes = g.All("scene");
    EXPECT_TRUE(scenes.size() >= 2 && scenes[0]["name"] == "0_Boot" && scenes[1]["name"] == "1_Game" &&
                std::fabs(g.T(scenes[1]) - k_GameStart) < 1e-6)
        << g.report["events"].dump();
    EXPECT_EQ(g.All("scene", {{"name", "0_Boot"}}).size(), 1u);
    return g;
}

// Every tile a placement turns to land acts 2.5 s later, once; an enemies or boss tile starts the fight
// 2 s after that, with a new draw, unless the game was decided by then.
void CheckRevealTimeline(const Game& g) {
    auto over = g.All("state", {{"value", "GameOver"}});
    for (const auto& r : g.All("reveal")) {
        auto acts = g.All("act", {{"x", r["x"]}, {"y", r["y"]}});
        ASSERT_EQ(acts.size(), 1u) << r.dump();
        EXPECT_NEAR(g.T(acts[0]) - g.T(r), 2.5, k_Frame + 1e-6) << r.dump();
        if (r["contents"] != "enemies" && r["contents"] != "boss") continue;
        if (!over.empty() && g.T(over[0]) <= g.T(acts[0]) + 2.0 + 1e-6) continue;
        bool combat = false;
        for (const auto& s : g.All("state", {{"value", "Combat"}}))
            combat = combat || std::fabs(g.T(s) - g.T(acts[0]) - 2.0) <= k_Frame + 1e-6;
        EXPECT_TRUE(combat) << "no fight 2 s after " << acts[0].dump();
    }
}

// Times in the scripts count from the game's start (see Play).

// The scripts below play at a machine's pace: 8-frame drags, each drop as soon as the shop and the
// camera have settled. A person looks for a while before each drop and drags for a second or more:
// this plays `script` so, every placement `look` seconds later and dragged for `frames` frames, and
// everything after a placement later by what that placement took longer. Nothing in the game may make
// the wait count: the same game follows.
std::string AtAPersonsPace(const std::string& script, double look = 1.5, int frames = 45) {
    nlohmann::json s = nlohmann::json::parse(script);
    const double longer = look + (frames - 8) * k_Frame;
    double shift = 0;
    for (auto& a : s["actions"]) {
        if (a.contains("place")) {
            a["at"] = a["at"].get<double>() + shift + look;
            a["place"]["frames"] = frames;
            shift += longer;
        } else {
            a["at"] = a["at"].get<double>() + shift;
        }
    }
    s["seconds"] = s["seconds"].get<double>() + shift;
    return s.dump();
}

// First map, seed 12: the starting land is (2..3, 0..1). A pair right of the start reaches the island
// beside it; four Ls (clone pieces) reach the islands above it, left of the start, above the start and
// right of the boss; the next L reaches the chest, its guard and the boss at once, and during that
// fight an L on the upper left reaches the exit and the island beside it together.
// scripts/screenshots.sh reads this script and k_Lose from here for the README's pictures.
const char* const k_Win = R"({"seed": 12, "seconds": 94, "actions": [
    {"at": 3.1, "place": {"slot": "A", "tile": [4, 0]}},
    {"at": 12.8, "place": {"slot": "B", "tile": [4, 2]}},
    {"at": 24.3, "place": {"slot": "B", "tile": [0, 0]}},
    {"at": 35.4, "place": {"slot": "B", "tile": [2, 3]}},
    {"at": 45.7, "place": {"slot": "B", "tile": [4, 4]}},
    {"at": 57.8, "place": {"slot": "B", "tile": [5, 6]}},
    {"at": 65.0, "place": {"slot": "B", "tile": [1, 7]}},
    {"at": 73.5, "snapshot": "panel"},
    {"at": 88, "snapshot": "boarded"},
    {"at": 88.5, "press": "Continue"}
]})";

class GameLoopPaceTest : public ::testing::TestWithParam<bool> {
protected:
    // The script at the test's pace: a machine's (false) or a person's (true).
    static std::string Paced(const char* script) { return GetParam() ? AtAPersonsPace(script) : script; }
};

TEST_P(GameLoopPaceTest, PiecesFightsChestBossAndExitWinAndContinueStartsANewGame) {
    Game g = Play(Paced(k_Win));
    auto places = g.All("place");
    ASSERT_EQ(places.size(), 7u);
    for (const auto& p : places) EXPECT_TRUE(p["ok"].get<bool>()) << p.dump();
    EXPECT_TRUE(g.All("error").empty());
    CheckRevealTimeline(g);

    // A placement that reaches fights or a chest brings one new pair, however many it reaches; the
    // placement that reaches the exit brings none. One draw more at the start, one in the new game.
    std::map<double, std::vector<std::string>> reachedBy;  // a placement's reveals share its time
    for (const auto& r : g.All("reveal")) reachedBy[g.T(r)].push_back(r["contents"]);
    size_t drawing = 0;
    bool severalAtOnce = false;
    for (const auto& [t, contents] : reachedBy) {
        bool exit = std::count(contents.begin(), contents.end(), "exit_l") > 0;
        size_t acting = std::count(contents.begin(), contents.end(), "enemies") +
                        std::count(contents.begin(), contents.end(), "boss") +
                        std::count(contents.begin(), contents.end(), "reward");
        if (acting > 0 && !exit) ++drawing;
        severalAtOnce = severalAtOnce || (acting > 1 && !exit);
    }
    EXPECT_TRUE(severalAtOnce) << "the line reaches several islands with one placement";
    EXPECT_EQ(reachedBy.size(), places.size());
    EXPECT_EQ(g.All("draw").size(), 1u + drawing + 1u);
    EXPECT_EQ(g.All("act", {{"contents", "reward"}}).size(), 1u);
    EXPECT_GE(g.All("levelUp").size(), 4u);
    EXPECT_EQ(g.All("act", {{"contents", "boss"}}).size(), 1u);

    // Spawn pieces: one new troop 0.5 s after the drop. Clone pieces: every listed troop gets its twin
    // 0.2 to 0.4 s after the drop.
    for (const auto& p : places) {
        if (p["slot"] == "A") {
            auto merges = g.All("merge");
            bool found = false;
            for (const auto& m : merges) found = found || std::fabs(g.T(m) - g.T(p) - 0.5) <= k_Frame + 1e-6;
            EXPECT_TRUE(found) << p.dump();
        } else {
            int twins = 0;
            for (const auto& c : g.All("clone")) {
                double dt = g.T(c) - g.T(p);
                if (dt > 0 && dt < 1) {
                    EXPECT_GE(dt, 0.2 - 1e-6) << c.dump();
                    EXPECT_LE(dt, 0.4 + k_Frame + 1e-6) << c.dump();
                    ++twins;
                }
            }
            EXPECT_GE(twins, 2) << p.dump();
        }
    }

    // The exit decides the game at once; the victory panel opens 5 s after the exit acts. The island
    // reached with it brings no enemies, and the whole squad boards the ship.
    auto exits = g.All("act", {{"contents", "exit_l"}});
    ASSERT_FALSE(exits.empty());
    auto over = g.All("state", {{"value", "GameOver"}});
    ASSERT_FALSE(over.empty());
    EXPECT_DOUBLE_EQ(g.T(over[0]), g.T(exits[0]));
    for (const auto& e : g.All("spawn", {{"isPlayer", false}, {"listed", true}}))
        EXPECT_LT(g.T(e), g.T(over[0])) << "an enemy after the win: " << e.dump();
    auto panels = g.All("panel");
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_TRUE(panels[0]["win"].get<bool>());
    EXPECT_NEAR(g.T(panels[0]) - g.T(exits[0]), 5.0, k_Frame + 1e-6);
    EXPECT_EQ(g.report["snapshots"]["panel"]["panel"],
              nlohmann::json({{"open", true}, {"win", true}, {"line", "Island 2 awaits"}}));
    int squad = 0;
    for (const auto& t : g.report["snapshots"]["boarded"]["troops"])
        if (t["isPlayer"].get<bool>() && t["listed"].get<bool>()) {
            ++squad;
            EXPECT_FALSE(t["active"].get<bool>()) << "still ashore: " << t.dump();
        }
    EXPECT_GE(squad, 8);
    // Waiting for the player between fights is no dead end.
    EXPECT_TRUE(g.All("deadEnd").empty());

    // "Continue" reloads the game scene: a fresh game with a fresh purse.
    auto scenes = g.All("scene", {{"name", "1_Game"}});
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_GT(g.T(scenes[1]), g.T(panels[0]));
    const auto& final = g.report["final"];
    EXPECT_EQ(final["coins"], 30);
    EXPECT_EQ(final["panel"]["open"], false);
    EXPECT_EQ(final["lists"]["player"], 2);
    // The run goes on: the won map counts, and the next game plays the second map.
    EXPECT_EQ(g.report["snapshots"]["panel"]["mapCount"], 0);
    EXPECT_EQ(final["mapCount"], 1);
    EXPECT_EQ(final["mapName"], "Map/Map");
    EXPECT_EQ(final["island"], "Island 2");
    EXPECT_EQ(final["bestRun"], 1);
}

// A pair up from the start reaches the four-skull island with a squad of three, and during that fight
// one cell above the pair wakes the boss as well, while the squad still stands: its fight starts before
// the last troop falls.
const char* const k_Lose = R"({"seed": 3, "seconds": 30, "actions": [
    {"at": 3.5, "place": {"slot": "A", "tile": [2, 2]}},
    {"at": 8.9, "place": {"slot": "A", "tile": [2, 4]}},
    {"at": 28, "snapshot": "panel"},
    {"at": 28.5, "press": "Retry"}
]})";

TEST_P(GameLoopPaceTest, AFightTooBigLosesAndRetryStartsANewGame) {
    Game g = Play(Paced(k_Lose));
    ASSERT_EQ(g.All("place", {{"ok", true}}).size(), 2u);
    CheckRevealTimeline(g);
    // The four-skull island, then the whole boss island.
    EXPECT_EQ(g.All("reveal", {{"contents", "boss"}}).size(), 1u);
    EXPECT_EQ(g.All("reveal", {{"contents", "enemies"}}).size(), 1u);
    EXPECT_EQ(g.All("reveal").size(), 3u);

    auto over = g.All("state", {{"value", "GameOver"}});
    ASSERT_FALSE(over.empty());
    auto panels = g.All("panel");
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_FALSE(panels[0]["win"].get<bool>());
    EXPECT_NEAR(g.T(panels[0]) - g.T(over[0]), 1.0, k_Frame + 1e-6);
    EXPECT_EQ(g.report["snapshots"]["panel"]["panel"],
              nlohmann::json({{"open", true}, {"win", false}, {"line", "No island won yet"}}));
    EXPECT_EQ(g.report["snapshots"]["panel"]["lists"]["player"], 0);
    ASSERT_EQ(g.All("scene", {{"name", "1_Game"}}).size(), 2u);
    EXPECT_EQ(g.report["final"]["gameState"], "Init");
    // A defeat starts the run again from the first map.
    EXPECT_EQ(g.report["final"]["mapCount"], 0);
    EXPECT_EQ(g.report["final"]["mapName"], "Map/Map_Start");
    EXPECT_EQ(g.report["final"]["island"], "Island 1");
}

INSTANTIATE_TEST_SUITE_P(Pace, GameLoopPaceTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return i.param ? "APersons" : "AMachines";
                         });

TEST(GameLoopTest, APlacementDragsForTheFramesItAsksFor) {
    // Pressed in the frame of its "at", moved a step a frame for its frames, released in the frame
    // after: the piece lands then, wherever the drag took its time.
    struct Case {
        const char* frames;  // the payload's "frames", or "" for the default
        int dragFrames;
    };
    const Case cases[] = {
        {"", 8}, {", \"frames\": 1", 1}, {", \"frames\": 30", 30}, {", \"frames\": 45", 45}};
    const double at = 3.5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dragFrames);
        Game g = Play(
            std::string(
                R"({"seed": 3, "seconds": 6, "actions": [{"at": 3.5, "place": {"slot": "A", "tile": [4, 0])") +
            c.frames + "}}]}");
        auto places = g.All("place");
        ASSERT_EQ(places.size(), 1u);
        EXPECT_EQ(places[0]["ok"], true);
        EXPECT_EQ(places[0]["tile"], nlohmann::json::array({4, 0}));
        const long pressed = std::lround((at + k_GameStart) / k_Frame);
        EXPECT_EQ(places[0]["frame"].get<long>() - pressed, c.dragFrames + 1);
    }
}

// What the first fight looked like from the squad's side.
struct FirstFight {
    std::vector<std::string> NearestFirst;  // the squad's kinds by distance to the nearest enemy at the start
    std::vector<std::string> Lost;          // kinds of the squad's troops that fell in it
    std::string After;                      // the state it ended in
};

// The first fight of `g`, whose snapshot "fight" is taken in the fight's first frames.
FirstFight ReadFirstFight(const Game& g) {
    FirstFight f;
    auto combats = g.All("state", {{"value", "Combat"}});
    if (combats.empty()) {
        ADD_FAILURE() << "no fight";
        return f;
    }
    double begin = g.T(combats[0]);
    const nlohmann::json& shot = g.report["snapshots"]["fight"];
    EXPECT_GE(shot["t"].get<double>(), begin);
    EXPECT_LT(shot["t"].get<double>(), begin + 0.1) << "the snapshot comes a moment after the fight starts";
    std::vector<std::pair<double, std::string>> squad;
    for (const auto& t : shot["troops"]) {
        if (!t["listed"].get<bool>() || !t["isPlayer"].get<bool>()) continue;
        double nearest = 1e9;
        for (const auto& o : shot["troops"])
            if (o["listed"].get<bool>() && !o["isPlayer"].get<bool>())
                nearest =
                    std::min(nearest, std::hypot(o["pos"][0].get<double>() - t["pos"][0].get<double>(),
                                                 o["pos"][2].get<double>() - t["pos"][2].get<double>()));
        squad.emplace_back(nearest, t["type"].get<std::string>());
    }
    std::sort(squad.begin(), squad.end());
    for (const auto& [distance, kind] : squad) f.NearestFirst.push_back(kind);
    // Troops of the squad by object id (the pool hands ids out again: a later enemy may reuse one).
    std::map<int, std::string> players;
    bool fighting = false;
    for (const auto& e : g.events) {
        if (e["kind"] == "spawn") {
            if (e["isPlayer"].get<bool>() && e["listed"].get<bool>())
                players[e["id"].get<int>()] = e["type"].get<std::string>();
            else if (!e["isPlayer"].get<bool>())
                players.erase(e["id"].get<int>());
        }
        if (e["kind"] == "state") {
            if (fighting) {
                f.After = e["value"].get<std::string>();
                break;
            }
            fighting = g.T(e) == begin && e["value"] == "Combat";
        }
        if (fighting && e["kind"] == "death" && players.count(e["id"].get<int>()))
            f.Lost.push_back(players[e["id"].get<int>()]);
    }
    return f;
}

// The first drop, a pair right of the start that reaches the two-skull island, made at once or after a
// look of up to 3 s: the squad is still walking up from the ship, or waiting at the start. Either way it
// meets the fight in the same order and it ends the same. On these seeds a squad that had waited used to
// set off with its archer in front, and lost it.
TEST(GameLoopTest, ALookBeforeTheFirstDropChangesNothingInTheFirstFight) {
    // Explore begins 3.07 s into the game; a drop can be made from the next frame on.
    constexpr double k_FirstDrop = 3.1;
    // The fight starts 4.83 s after the drop: the drag, 2.5 s to the island's waking, 2 s to the fight.
    constexpr double k_FightAfterDrop = 4.85;
    for (int seed : {1, 2, 4}) {
        FirstFight atOnce;
        for (double look : {0.0, 0.6, 1.5, 3.0}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", a look of " + std::to_string(look) + " s");
            double drop = k_FirstDrop + look;
            nlohmann::json script = {{"seed", seed},
                                     {"seconds", drop + k_FightAfterDrop + 5},
                                     {"actions",
                                      {{{"at", drop}, {"place", {{"slot", "A"}, {"tile", {4, 0}}}}},
                                       {{"at", drop + k_FightAfterDrop}, {"snapshot", "fight"}}}}};
            Game g = Play(script.dump());
            FirstFight f = ReadFirstFight(g);
            ASSERT_EQ(f.NearestFirst.size(), 3u) << "the two from the ship and the one from the piece";
            EXPECT_EQ(f.After, "Explore") << "the fight is won";
            if (look == 0) {
                atOnce = f;
                continue;
            }
            EXPECT_EQ(f.NearestFirst, atOnce.NearestFirst);
            EXPECT_EQ(f.Lost, atOnce.Lost);
        }
    }
}

TEST(GameLoopTest, ScriptedInputThatCannotBeCarriedOutIsAnErrorEventNotACrash) {
    // Before the first draw the shop is empty; no panel is open, so there is no "Continue".
    Game g = Play(R"({"seconds": 1.5, "actions": [
        {"at": 0.5, "place": {"slot": "A", "tile": [2, 2]}},
        {"at": 1, "press": "Continue"}]})");
    auto errors = g.All("error");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0]["action"], "place");
    EXPECT_NE(errors[0]["reason"].get<std::string>().find("slot A holds no piece"), std::string::npos);
    EXPECT_EQ(errors[1]["action"], "press");
    EXPECT_NE(errors[1]["reason"].get<std::string>().find("\"Continue\""), std::string::npos);
    EXPECT_TRUE(g.All("place").empty());
}

// After the first piece (a pair on (4, 0), reaching the two-skull island) the shop offers a single cell.
// It is carried slowly up column 1: over (1, 0), beside the starting land only, its ghost is amber and
// the warning shows; over (1, 1), beside the island (0, 1) too, dark; over (1, 2), away from land, red;
// let go there it goes back. Then it is carried to (5, 0), where nothing is hidden near, and dropped:
// the drop is allowed, reveals nothing, and 6 s later the game is lost saying so.
const char* const k_BlindDrop = R"js({"seed": 3, "seconds": 30, "actions": [
    {"at": 3.5, "place": {"slot": "A", "tile": [4, 0]}},
    {"at": 15.8, "snapshot": "before"},
    {"at": 15.9, "drag": {"from": [177, 857], "to": [187, 515], "frames": 60}},
    {"at": 17.066, "snapshot": "over (1, 0)"},
    {"at": 17.466, "snapshot": "over (1, 1)"},
    {"at": 17.833, "snapshot": "over (1, 2)"},
    {"at": 18.5, "snapshot": "let go"},
    {"at": 19.5, "drag": {"from": [177, 857], "to": [462, 651], "frames": 36}},
    {"at": 20.66, "snapshot": "over (5, 0)"},
    {"at": 21, "snapshot": "dropped"}
]})js";

TEST(GameLoopTest, AGhostThatWouldRevealNothingIsWarnedOfAndItsDropLosesSayingWhy) {
    Game g = Play(k_BlindDrop);
    ASSERT_TRUE(g.All("error").empty()) << g.report["events"].dump();
    struct Look {
        const char* snapshot;
        nlohmann::json ghost;
        bool fits;
        nlohmann::json reveals;
        nlohmann::json warning;
    };
    const nlohmann::json none;
    const Look looks[] = {
        // The first piece's land keeps the back layer it had as a ghost, as land: no ghost shows.
        {"before", {{4, 1}, {4, 0}}, true, none, none},
        {"over (1, 0)", {{1, 0}}, true, 0, "Reveals no island"},
        {"over (1, 1)", {{1, 1}}, true, 1, none},
        {"over (1, 2)", {{1, 2}}, false, 0, none},
        {"let go", nlohmann::json::array(), false, none, none},
        {"over (5, 0)", {{5, 0}}, true, 0, "Reveals no island"},
    };
    for (const Look& l : looks) {
        const nlohmann::json& s = g.report["snapshots"][l.snapshot];
        EXPECT_EQ(s["ghost"], l.ghost) << l.snapshot;
        EXPECT_EQ(s["ghostFits"], l.fits) << l.snapshot;
        EXPECT_EQ(s["ghostReveals"], l.reveals) << l.snapshot;
        EXPECT_EQ(s["ghostWarning"], l.warning) << l.snapshot;
    }
    EXPECT_EQ(g.report["snapshots"]["dropped"]["ghostWarning"], none);
    EXPECT_EQ(g.report["snapshots"]["dropped"]["ghostReveals"], none);
    EXPECT_FALSE(g.report["snapshots"]["dropped"]["shop"]["open"].get<bool>());

    auto places = g.All("place");
    ASSERT_EQ(places.size(), 3u);
    EXPECT_EQ(places[1]["ok"], false);
    EXPECT_EQ(places[2]["ok"], true);
    EXPECT_EQ(places[2]["tile"], nlohmann::json({5, 0}));
    // The one reveal is the first piece's.
    for (const auto& r : g.All("reveal")) EXPECT_LT(g.T(r), g.T(places[1]));
    auto ends = g.All("deadEnd");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0]["reason"], "No island reached");
    EXPECT_NEAR(g.T(ends[0]) - g.T(places[2]), 6.0, 2 * k_Frame);
    EXPECT_EQ(g.report["final"]["panel"],
              nlohmann::json({{"open", true}, {"win", false}, {"line", "No island reached"}}));
}

}  // namespace
