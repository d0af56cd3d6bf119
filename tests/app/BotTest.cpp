// The autoplay bot: its choice on small boards, whole games through the real program, batches and
// their command line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Batch.h"
#include "app/Bot.h"
#include "app/CommandLine.h"
#include "engine/Random.h"
#include "support/EngineFixture.h"
#include "support/RunProgram.h"
#include "util/WinRate.h"

using skerry::AgentType;
using skerry::TileType;
using skerry_app::BotChoice;
using skerry_app::BotDecision;
using skerry_app::BotView;
using skerry_test::ReadAll;
using skerry_test::RunSkerry;
using skerry_test::TempDir;

namespace {

// A board drawn as the map files draw it, top row first: '.' sea, '#' land, 'h' an island with no
// marker, '1'..'5' that many skulls, 'c' a chest, 'B' the boss. The squad is the two starting troops;
// the shop offers a one-cell spawn piece (A) and a two-cell clone piece (B), 5 coins each.
BotView Board(const std::vector<std::string>& rows, int coins = 30) {
    BotView v;
    for (int r = 0; r < BotView::k_Rows; ++r)
        for (int x = 0; x < BotView::k_Columns; ++x) {
            char c = rows[static_cast<size_t>(r)][static_cast<size_t>(x)];
            BotView::Cell& cell =
                v.Cells[static_cast<size_t>(x)][static_cast<size_t>(BotView::k_Rows - 1 - r)];
            cell.Type = c == '.' ? TileType::empty : c == '#' ? TileType::land : TileType::hidden;
            if (c >= '1' && c <= '5') cell.Skulls = c - '0';
            cell.Chest = c == 'c';
            cell.Boss = c == 'B';
        }
    v.Squad = {AgentType::PlayerMelee1, AgentType::PlayerRange1};
    v.Start = {2, 0};
    v.Coins = coins;
    v.Offers = {{"A", 5, {{0, 0}}}, {"B", 5, {{0, 0}, {1, 0}}}};
    return v;
}

std::vector<std::string> Rows(const std::string& bottom, const std::string& above = "......") {
    std::vector<std::string> rows(7, "......");
    rows.push_back(above);
    rows.push_back(bottom);
    return rows;
}

TEST(BotTest, ChoosesByRevealsFightsChestAndExit) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::string slot;
        engine::Vec2i tile;
    } cases[] = {
        // Only the cell beside the island reveals anything; the others would close the shop for good.
        {"new land that reveals", Rows("..##.1"), "A", {4, 0}},
        // Even a fight the squad will lose rather than land that reveals nothing: that would leave the
        // shop closed for good.
        {"a fight rather than a dead end", Rows("..##.5"), "A", {4, 0}},
        // Two starting troops and a new one beat one skull, not five.
        {"skulls against the squad", Rows("5.##.1"), "A", {4, 0}},
        // The squad doubled beats two skulls; alone it would not.
        {"a clone before a bigger fight", Rows("..##.3"), "B", {4, 1}},
        // A chest while the boss is still to come rather than a small fight.
        {"the chest before the boss", Rows("c.##.1", "..B..."), "A", {1, 0}},
        // An island with no marker is where the ship comes: it wins over the chest.
        {"the exit", Rows("h.##.c"), "A", {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BotView view = Board(c.rows);
        if (std::string(c.name) == "a clone before a bigger fight") view.Offers[1].Cells = {{0, 0}, {0, -1}};
        auto choice = skerry_app::ChoosePlacement(view);
        ASSERT_TRUE(choice.has_value());
        EXPECT_EQ(choice->Slot, c.slot);
        EXPECT_EQ(choice->Tile, c.tile);
        EXPECT_FALSE(choice->DeadEnd);
    }
    // The chest is worth more while the boss is still to come.
    auto chestScore = [](const std::string& above) {
        for (const BotChoice& c : skerry_app::ScorePlacements(Board(Rows("c.##..", above))))
            if (c.Slot == "A" && c.Tile == engine::Vec2i{1, 0}) return c.Score;
        return 0.0;
    };
    EXPECT_GT(chestScore("..B..."), chestScore("......"));
}

TEST(BotTest, FitsAndRevealsAsTheMapDoes) {
    // A column of land up to row 3 and a marked island (0, 3)..(0, 5) beside it. From (1, 4) the map
    // reveals (0, 4), then (0, 3) below it, and so never looks above: (0, 5) stays hidden.
    std::vector<std::string> rows = {"......", "......", "......", "h.....", "1.....",
                                     "h#....", ".#....", ".#....", ".#...."};
    BotView view = Board(rows);
    std::vector<BotChoice> all = skerry_app::ScorePlacements(view);
    std::set<std::pair<std::string, std::pair<int, int>>> fits;
    for (const BotChoice& c : all) fits.insert({c.Slot, {c.Tile.X, c.Tile.Y}});
    // Every fit is on sea and beside land; a cell on the island, off the map or on land never fits.
    EXPECT_TRUE(fits.count({"A", {1, 4}}));
    EXPECT_TRUE(fits.count({"A", {0, 0}}));
    EXPECT_TRUE(fits.count({"A", {2, 3}}));
    EXPECT_FALSE(fits.count({"A", {0, 3}}));
    EXPECT_FALSE(fits.count({"A", {1, 3}}));
    EXPECT_FALSE(fits.count({"A", {3, 3}}));
    EXPECT_FALSE(fits.count({"B", {5, 0}}));  // its right cell would be off the map
    EXPECT_TRUE(fits.count({"B", {4, 0}}) == 0 && fits.count({"B", {2, 0}}) == 1);

    auto at = [&](const std::string& slot, engine::Vec2i tile) {
        for (const BotChoice& c : all)
            if (c.Slot == slot && c.Tile == tile) return c;
        ADD_FAILURE() << slot << " at " << tile.X << ", " << tile.Y << " does not fit";
        return BotChoice{};
    };
    BotChoice side = at("A", {1, 4});
    EXPECT_EQ(side.Reveals, (std::vector<engine::Vec2i>{{0, 4}, {0, 3}}));
    BotChoice below = at("A", {0, 2});
    EXPECT_EQ(below.Reveals, (std::vector<engine::Vec2i>{{0, 3}, {0, 4}, {0, 5}}));
    EXPECT_TRUE(at("A", {0, 0}).DeadEnd);
    EXPECT_FALSE(below.DeadEnd);

    // Nothing is offered that the purse cannot pay for.
    EXPECT_TRUE(skerry_app::ScorePlacements(Board(rows, 4)).empty());
    EXPECT_FALSE(skerry_app::ChoosePlacement(Board(rows, 4)).has_value());
}

// Two moves on the same score are told apart by the stated criteria, in turn; each case is built so
// that the criteria after the one named would choose the other move.
TEST(BotTest, TiesAreBrokenByFewerEnemiesThenTheExitThenTheStartThenTheTileIndex) {
    std::vector<std::string> exitTopRight = Rows("1.##.1");
    exitTopRight[0] = "....h.";
    struct Case {
        const char* decidedBy;
        std::vector<std::string> rows;
        engine::Vec2i start;
        engine::Vec2i best;
        engine::Vec2i other;
    } cases[] = {
        // Three cells with one skull, or one cell with two: 6 either way. The one enemy is farther from
        // the start and on a higher tile index (no island lacks a marker: no exit is in sight).
        {"enemies",
         {"......", "......", "......", "......", "......", "......", ".....h", ".....h", "2.##.1"},
         {2, 0},
         {4, 0},
         {1, 0}},
        // The same one skull either side; the island with no marker, out of reach, is nearer the right
        // one, the start and the lower index are on the left.
        {"exit", exitTopRight, {2, 0}, {4, 0}, {1, 0}},
        // The same one skull either side; the start is on the right, the lower index on the left.
        {"start", Rows("1.##.1"), {3, 0}, {4, 0}, {1, 0}},
        // Either side of one cell of land, as far from the start: the lower index.
        {"index", Rows("1.#.1."), {2, 0}, {1, 0}, {3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decidedBy);
        BotView view = Board(c.rows);
        view.Offers.resize(1);
        view.Start = c.start;
        std::vector<BotChoice> all = skerry_app::ScorePlacements(view);
        auto decision = skerry_app::Decide(all);
        ASSERT_TRUE(decision.has_value());
        EXPECT_EQ(decision->Best.Tile, c.best);
        EXPECT_EQ(decision->DecidedBy, c.decidedBy);
        EXPECT_EQ(decision->Tied, 2);
        ASSERT_FALSE(decision->RunnersUp.empty());
        EXPECT_EQ(decision->RunnersUp[0].Tile, c.other);
        EXPECT_DOUBLE_EQ(decision->RunnersUp[0].Score, decision->Best.Score);
        // Whatever order the moves come in, the same move wins: nothing is left to chance.
        std::reverse(all.begin(), all.end());
        EXPECT_EQ(skerry_app::Decide(all)->Best.Tile, c.best);
        EXPECT_EQ(skerry_app::ChoosePlacement(view)->Tile, c.best);
    }

    // A move ahead on the score is no tie, and its runners-up follow it best first.
    BotView view = Board(Rows("5.##.1"));
    auto decision = skerry_app::Decide(skerry_app::ScorePlacements(view));
    ASSERT_TRUE(decision.has_value());
    EXPECT_EQ(decision->DecidedBy, "score");
    EXPECT_EQ(decision->Tied, 1);
    ASSERT_EQ(decision->RunnersUp.size(), BotDecision::k_RunnersUp);
    EXPECT_LT(decision->RunnersUp[0].Score, decision->Best.Score);
    for (size_t i = 1; i < decision->RunnersUp.size(); ++i)
        EXPECT_LE(decision->RunnersUp[i].Score, decision->RunnersUp[i - 1].Score);
    // The parts add up to the score.
    const BotChoice::Parts& p = decision->Best.ScoreParts;
    EXPECT_DOUBLE_EQ(p.Land + p.Troops + p.Chest + p.Fight + p.Exit + p.DeadEnd, decision->Best.Score);
    EXPECT_GT(p.Fight, 0);
}

struct Played {
    nlohmann::json report;
    std::vector<nlohmann::json> Events(const std::string& kind) const {
        std::vector<nlohmann::json> out;
        for (const auto& e : report["events"])
            if (e["kind"] == kind) out.push_back(e);
        return out;
    }
};

Played Play(const std::string& args) {
    TempDir dir;
    auto out = dir.Path() / "report.json";
    auto run = RunSkerry("--headless --autoplay " + args + " --out " + out.string());
    EXPECT_EQ(run.status, 0) << run.output;
    return {nlohmann::json::parse(ReadAll(out))};
}

// A "bot" event of a placement says what its score is made of, which moves came next and whether the
// choice was a tie, and which criterion settled it.
void CheckDecision(const nlohmann::json& b) {
    double sum = 0;
    for (const char* part : {"land", "troops", "chest", "fight", "exit", "deadEnd"}) {
        ASSERT_TRUE(b["parts"].contains(part)) << part;
        sum += b["parts"][part].get<double>();
    }
    const double score = b["score"].get<double>();
    EXPECT_NEAR(sum, score, 0.01);
    EXPECT_EQ(b["deadEnd"], b["parts"]["deadEnd"].get<double>() < 0);
    const auto& next = b["runnersUp"];
    ASSERT_TRUE(next.is_array());
    EXPECT_EQ(next.size(), std::min<size_t>(BotDecision::k_RunnersUp, b["options"].get<size_t>() - 1));
    for (size_t i = 0; i < next.size(); ++i) {
        EXPECT_LE(next[i]["score"].get<double>(), i == 0 ? score : next[i - 1]["score"].get<double>());
        EXPECT_TRUE(next[i]["slot"] == "A" || next[i]["slot"] == "B");
        EXPECT_EQ(next[i]["tile"].size(), 2u);
    }
    const int tied = b["tied"].get<int>();
    EXPECT_EQ(b["tie"], tied > 1);
    EXPECT_LE(static_cast<size_t>(tied), b["options"].get<size_t>());
    const std::string by = b["decidedBy"].get<std::string>();
    if (next.empty()) {
        EXPECT_EQ(by, "only move");
    } else if (tied > 1) {
        EXPECT_DOUBLE_EQ(next[0]["score"].get<double>(), score);
        EXPECT_TRUE(by == "enemies" || by == "exit" || by == "start" || by == "index" || by == "slot") << by;
        // The criteria in their order: the runner-up is no better on the first that tells them apart.
        EXPECT_LE(b["enemies"].get<int>(), next[0]["enemies"].get<int>());
        if (b["enemies"] == next[0]["enemies"]) {
            EXPECT_LE(b["exitDistance"].get<int>(), next[0]["exitDistance"].get<int>());
            if (b["exitDistance"] == next[0]["exitDistance"]) {
                EXPECT_LE(b["startDistance"].get<int>(), next[0]["startDistance"].get<int>());
            }
        }
    } else {
        EXPECT_EQ(by, "score");
        EXPECT_LT(next[0]["score"].get<double>(), score);
    }
}

TEST(BotTest, PlaysWholeGamesToTheirEndThroughTheInputQueue) {
    for (const char* args : {"--seed 1", "--seed 2", "--seed 3 --map Map/Map"}) {
        SCOPED_TRACE(args);
        Played g = Play(args);
        const auto& final = g.report["final"];
        // One game, to its panel: a win or a loss, never stuck.
        ASSERT_EQ(final["panel"]["open"], true);
        EXPECT_TRUE(final["panel"]["win"].is_boolean());
        EXPECT_EQ(final["gameState"], "GameOver");
        EXPECT_TRUE(g.Events("error").empty());

        // Every placement is a drag the bot started: each choice is followed within the drag's frames by
        // the piece's own drop on that tile, and the map reveals what the bot foresaw from what it saw.
        std::vector<nlohmann::json> choices;
        for (const auto& b : g.Events("bot"))
            if (b["action"] == "place") choices.push_back(b);
        std::vector<nlohmann::json> drops = g.Events("place");
        ASSERT_FALSE(choices.empty());
        ASSERT_EQ(drops.size(), choices.size());
        auto reveals = g.Events("reveal");
        for (size_t i = 0; i < choices.size(); ++i) {
            SCOPED_TRACE(choices[i].dump());
            EXPECT_EQ(drops[i]["slot"], choices[i]["slot"]);
            EXPECT_EQ(drops[i]["tile"], choices[i]["tile"]);
            EXPECT_EQ(drops[i]["ok"], true);
            long dt = drops[i]["frame"].get<long>() - choices[i]["frame"].get<long>();
            EXPECT_GT(dt, 1);
            EXPECT_LE(dt, 12);
            nlohmann::json seen = nlohmann::json::array();
            for (const auto& r : reveals)
                if (r["frame"] == drops[i]["frame"]) seen.push_back({r["x"], r["y"]});
            EXPECT_EQ(seen, choices[i]["reveals"]);
            CheckDecision(choices[i]);
        }
        EXPECT_EQ(g.Events("scene").back()["name"], "1_Game");
    }
}

// At a person's pace the bot looks for its think time (game time, as nothing pauses it here) before
// each move, the first of each game included, and its drags take the frames asked for; it never acts
// while one of its drags is still under way, and the game-over panel's button is pressed all the same.
TEST(BotTest, PlaysAtThePaceAskedForEveryMoveIncluded) {
    const double think = 1.5;
    const int dragFrames = 45;
    constexpr double eps = 1e-6;
    const std::string pace = " --think 1.5 --drag-frames 45";
    // Long enough for a move of the next game, and no drag left half done at the end.
    Played g = Play("--seed 3 --seconds 75" + pace);
    std::vector<nlohmann::json> choices;
    std::vector<nlohmann::json> presses;
    for (const auto& b : g.Events("bot")) (b["action"] == "place" ? choices : presses).push_back(b);
    std::vector<nlohmann::json> drops = g.Events("place");
    // Two games: the first to its panel, the next one started by the bot's press.
    ASSERT_GE(choices.size(), 4u);
    ASSERT_EQ(drops.size(), choices.size());
    ASSERT_EQ(presses.size(), 1u);
    ASSERT_EQ(g.Events("panel").size(), 1u);
    auto lastBefore = [&g](const std::string& kind, double t) {
        double last = -1;
        for (const auto& e : g.Events(kind))
            if (e["t"].get<double>() <= t + eps) last = e["t"].get<double>();
        return last;
    };
    for (size_t i = 0; i < choices.size(); ++i) {
        SCOPED_TRACE(choices[i].dump());
        const double t = choices[i]["t"].get<double>();
        double opened = lastBefore("draw", t);
        ASSERT_GE(opened, 0) << "a drop before the shop ever opened";
        EXPECT_GE(t - opened, think - eps);
        EXPECT_EQ(drops[i]["ok"], true);
        EXPECT_EQ(drops[i]["tile"], choices[i]["tile"]);
        EXPECT_EQ(drops[i]["frame"].get<long>() - choices[i]["frame"].get<long>(), dragFrames + 1);
        if (i + 1 < choices.size()) {
            EXPECT_GT(choices[i + 1]["frame"].get<long>(), drops[i]["frame"].get<long>());
        }
    }
    const double panel = g.Events("panel")[0]["t"].get<double>();
    EXPECT_GE(presses[0]["t"].get<double>() - panel, think - eps);
    auto scenes = g.Events("scene");
    ASSERT_EQ(scenes.size(), 3u);
    EXPECT_GT(scenes[2]["t"].get<double>(), presses[0]["t"].get<double>());
    EXPECT_GT(choices.back()["t"].get<double>(), scenes[2]["t"].get<double>());

    // The first drop of the game comes the think time later than at no think, to the frame.
    Played quick = Play("--seed 3 --seconds 6 --think 0 --drag-frames 45");
    std::vector<nlohmann::json> quickChoices = quick.Events("bot");
    ASSERT_FALSE(quickChoices.empty());
    EXPECT_EQ(choices[0]["frame"].get<long>() - quickChoices[0]["frame"].get<long>(),
              std::lround(think * 30));
}

TEST(BotTest, MapFlagPlaysTheSecondMap) {
    TempDir dir;
    auto out = dir.Path() / "report.json";
    auto run = RunSkerry("--headless --seconds 5 --map Map/Map --out " + out.string());
    ASSERT_EQ(run.status, 0) << run.output;
    auto report = nlohmann::json::parse(ReadAll(out));
    // The second map's exit is on the right of its top row; the first map's on the left.
    int exits = 0;
    for (const auto& t : report["final"]["tiles"]) exits += t["contents"] == "exit_r" ? 1 : 0;
    EXPECT_EQ(exits, 2);
}

// The processes whose parent is `parent`, from /proc.
std::set<pid_t> ChildrenOf(pid_t parent) {
    std::set<pid_t> out;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string stat = ReadAll(entry.path() / "stat");
        // "PID (NAME) STATE PPID ...": the name may hold anything, so read after its last ')'.
        size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int ppid = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == parent)
            out.insert(static_cast<pid_t>(std::stoi(name)));
    }
    return out;
}

// A batch stopped by SIGTERM or SIGINT ends its games before it ends, hung ones included: none plays on
// once it has gone, none leaves its folder behind, and the status says which signal stopped it.
TEST(BotTest, AnInterruptedBatchStopsItsGamesBeforeItEnds) {
    for (int stop : {SIGTERM, SIGINT}) {
        const std::string name = stop == SIGTERM ? "SIGTERM" : "SIGINT";
        SCOPED_TRACE(name);
        TempDir dir;
        const auto tmp = dir.Path() / "tmp";  // where the games make their folders
        std::filesystem::create_directories(tmp);
        const auto err = dir.Path() / "stderr.txt";
        pid_t batch = fork();
        ASSERT_GE(batch, 0);
        if (batch == 0) {
            setenv("TMPDIR", tmp.c_str(), 1);
            setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1);
            int out = open("/dev/null", O_WRONLY);
            int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || fd < 0 || dup2(out, 1) < 0 || dup2(fd, 2) < 0) _exit(127);
            execl(SKERRY_EXECUTABLE, "skerry", "--headless", "--autoplay", "--games", "200", "--jobs", "4",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        // Wait (a bounded while) for the batch to have its games under way.
        std::set<pid_t> games;
        for (int tries = 0; tries < 2000 && games.size() < 4; ++tries) {
            usleep(5000);
            games = ChildrenOf(batch);
        }
        ASSERT_FALSE(games.empty()) << ReadAll(err);
        // The games are stopped first, as hung ones would be: only a kill ends them, so a batch that
        // merely waited for its games would never end.
        for (pid_t game : games) kill(game, SIGSTOP);
        ASSERT_EQ(kill(batch, stop), 0);
        int status = 0;
        pid_t ended = 0;
        for (int tries = 0; tries < 2000 && ended == 0; ++tries) {
            ended = waitpid(batch, &status, WNOHANG);
            if (ended == 0) usleep(5000);
        }
        if (ended == 0) {
            for (pid_t game : games) kill(game, SIGKILL);
            kill(batch, SIGKILL);
            waitpid(batch, &status, 0);
        }
        ASSERT_EQ(ended, batch) << "the batch did not end within 10 s of " << name;
        std::vector<pid_t> playingOn;
        for (pid_t game : games)
            if (kill(game, 0) == 0) playingOn.push_back(game);
        for (pid_t game : playingOn) kill(game, SIGKILL);  // the test tidies what the batch left
        EXPECT_TRUE(playingOn.empty()) << playingOn.size() << " of " << games.size() << " games played on";
        ASSERT_TRUE(WIFEXITED(status)) << "the batch died of signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 128 + stop);
        const std::string said = ReadAll(err);
        EXPECT_NE(said.find("skerry: --games: interrupted by " + name + " after "), std::string::npos)
            << said;
        EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "a game's folder was left behind";
    }
}

TEST(BotTest, ABatchIsTheSameWhateverItsJobsAndLeavesNoSettings) {
    TempDir dir;
    auto settings = dir.Path() / "config";
    std::filesystem::create_directories(settings);
    auto one = dir.Path() / "one.json";
    auto three = dir.Path() / "three.json";
    auto a = RunSkerry("--headless --autoplay --games 3 --seed 1 --jobs 1 --out " + one.string(), settings);
    ASSERT_EQ(a.status, 0) << a.output;
    auto b = RunSkerry("--headless --autoplay --games 3 --seed 1 --jobs 3 --out " + three.string(), settings);
    ASSERT_EQ(b.status, 0) << b.output;
    EXPECT_EQ(ReadAll(one), ReadAll(three));
    EXPECT_NE(a.output.find("win rate"), std::string::npos) << a.output;
    // Each game kept its settings in memory: the config folder was never written.
    EXPECT_TRUE(std::filesystem::is_empty(settings));

    auto batch = nlohmann::json::parse(ReadAll(one));
    ASSERT_EQ(batch["games"].size(), 3u);
    int wins = 0;
    for (size_t i = 0; i < 3; ++i) {
        const auto& g = batch["games"][i];
        EXPECT_EQ(g["seed"], i + 1);
        EXPECT_TRUE(g["result"] == "win" || g["result"] == "loss") << g.dump();
        EXPECT_EQ(g["stuck"], false);
        EXPECT_EQ(g["win"], g["result"] == "win");
        EXPECT_GT(g["pieces"].get<int>(), 0);
        wins += g["win"].get<bool>() ? 1 : 0;
    }
    const auto& s = batch["summary"];
    EXPECT_EQ(s["games"], 3);
    EXPECT_EQ(s["wins"], wins);
    EXPECT_EQ(s["losses"], 3 - wins);
    EXPECT_EQ(s["stuck"], 0);

    // A batch's game is the single autoplay game of the same seed.
    Played single = Play("--seed 2");
    int placed = 0;
    for (const auto& p : single.Events("place")) placed += p["ok"].get<bool>() ? 1 : 0;
    EXPECT_EQ(batch["games"][1]["pieces"], placed);
    int earned = 0;
    for (const auto& c : single.Events("coin")) earned += std::max(0, c["qty"].get<int>());
    EXPECT_GT(earned, 0);
    EXPECT_EQ(batch["games"][1]["coins"], earned);
    EXPECT_EQ(batch["games"][1]["win"], single.report["final"]["panel"]["win"]);

    // Each game lists its placements, its dead ends and, lost, the tiles of the fight that ended it,
    // as the single game's own events tell them.
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE("seed " + std::to_string(i + 1));
        const auto& g = batch["games"][i];
        Played alone = Play("--seed " + std::to_string(i + 1));
        nlohmann::json placements = nlohmann::json::array();
        for (const auto& p : alone.Events("place"))
            if (p["ok"] == true) placements.push_back({{"slot", p["slot"]}, {"tile", p["tile"]}});
        EXPECT_EQ(g["placements"], placements);
        EXPECT_EQ(g["placements"].size(), g["pieces"].get<size_t>());
        nlohmann::json deadEnds = nlohmann::json::array();
        for (const auto& d : alone.Events("deadEnd")) deadEnds.push_back(d["reason"]);
        EXPECT_EQ(g["deadEnds"], deadEnds);
        // The last fight's tiles: those whose enemies or the boss came out in the last frame that any
        // did before the game was decided.
        double decided = -1;
        for (const auto& e : alone.Events("state"))
            if (decided < 0 && e["value"] == "GameOver") decided = e["t"].get<double>();
        long fightFrame = -1;
        nlohmann::json fight = nlohmann::json::array();
        for (const auto& act : alone.Events("act")) {
            if (act["t"].get<double>() > decided ||
                (act["contents"] != "enemies" && act["contents"] != "boss"))
                continue;
            if (act["frame"].get<long>() != fightFrame) fight = nlohmann::json::array();
            fightFrame = act["frame"].get<long>();
            fight.push_back({act["x"], act["y"]});
        }
        if (g["win"] == true || !deadEnds.empty()) {
            EXPECT_TRUE(g["lostAt"].empty()) << g.dump();
        } else {
            EXPECT_FALSE(g["lostAt"].empty()) << g.dump();
            EXPECT_EQ(g["lostAt"], fight);
        }
    }
    // The seeds hold a lost game, so where it was lost is looked at.
    EXPECT_LT(wins, 3);
}

// A batch's games are played at the pace asked for, and its JSON and table say which pace that was.
TEST(BotTest, ABatchPlaysAtThePaceAskedForAndSaysSo) {
    TempDir dir;
    struct Case {
        std::string pace;
        double think;
        int dragFrames;
        const char* row;
    } cases[] = {
        {"", 0, 8, "bot's pace          0 s to think, 8-frame drags"},
        {" --think 1.5 --drag-frames 45", 1.5, 45, "bot's pace          1.5 s to think, 45-frame drags"}};
    std::vector<nlohmann::json> games;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pace);
        auto out = dir.Path() / "batch.json";
        auto run = RunSkerry("--headless --autoplay --games 1 --seed 3" + c.pace + " --out " + out.string());
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find(c.row), std::string::npos) << run.output;
        auto batch = nlohmann::json::parse(ReadAll(out));
        EXPECT_EQ(batch["summary"]["think"], c.think);
        EXPECT_EQ(batch["summary"]["dragFrames"], c.dragFrames);
        ASSERT_EQ(batch["games"].size(), 1u);
        games.push_back(batch["games"][0]);

        // The batch's game is the single game played at the same pace.
        Played single = Play("--seed 3" + c.pace);
        int placed = 0;
        for (const auto& p : single.Events("place")) placed += p["ok"].get<bool>() ? 1 : 0;
        EXPECT_EQ(games.back()["pieces"], placed);
        EXPECT_EQ(games.back()["win"], single.report["final"]["panel"]["win"]);
        // Its length runs from the load of the game scene until the game is decided.
        double loaded = -1;
        double decided = -1;
        for (const auto& e : single.Events("scene"))
            if (loaded < 0 && e["name"] == "1_Game") loaded = e["t"].get<double>();
        for (const auto& e : single.Events("state"))
            if (decided < 0 && e["value"] == "GameOver") decided = e["t"].get<double>();
        ASSERT_GE(loaded, 0);
        ASSERT_GE(decided, 0);
        EXPECT_NEAR(games.back()["seconds"].get<double>(), decided - loaded, 1e-6);
    }
}

// The batch's JSON, printed a piece at a time, is what one dump of the whole would print, for no game,
// one, and more than one piece's worth of wins, losses, stuck and failed games.
TEST(BotTest, TheBatchJsonIsPrintedAsOneDumpOfItWould) {
    for (int n : {0, 1, 4000}) {
        SCOPED_TRACE(std::to_string(n) + " games");
        std::vector<skerry_app::GameResult> games;
        for (int i = 0; i < n; ++i) {
            skerry_app::GameResult r;
            r.Seed = static_cast<uint64_t>(i + 1);
            r.Ended = i % 7 != 3;
            r.Win = i % 3 == 0;
            if (i % 11 == 5) r.Error = "the game's process died of signal 9";
            r.Seconds = 60 + i % 97 + 0.1 * (i % 10);
            r.Pieces = i % 13;
            r.Coins = i % 29;
            r.Troops = i % 5;
            games.push_back(r);
        }
        nlohmann::json batch = skerry_app::BatchSummary(games, "Map/Map", {0, 8});
        std::string text;
        std::string error;
        ASSERT_TRUE(skerry_app::WriteBatchJson(
            games, batch, [&text](std::string_view bytes) { return text.append(bytes), true; }, error))
            << error;
        nlohmann::json parsed = nlohmann::json::parse(text);
        EXPECT_EQ(parsed.dump(1) + "\n", text);
        EXPECT_EQ(parsed["summary"], batch["summary"]);
        ASSERT_EQ(parsed["games"].size(), games.size());
        for (size_t i = 0; i < games.size(); i += 997) {
            const auto& g = parsed["games"][i];
            EXPECT_EQ(g["seed"], games[i].Seed);
            EXPECT_EQ(g["result"], !games[i].Error.empty() ? "error"
                                   : !games[i].Ended       ? "stuck"
                                   : games[i].Win          ? "win"
                                                           : "loss");
            EXPECT_EQ(g["coins"], games[i].Coins);
        }
    }
}

TEST(BotTest, AGameWithNoMoveLeftIsLostSayingWhy) {
    // The first map with nothing but the exit and the boss, out of reach: every placement reveals nothing, so
    // after the first one the shop never comes back. The other assets are the real ones.
    TempDir dir;
    auto assets = dir.Path() / "assets";
    std::filesystem::create_directories(assets / "Map");
    for (const auto& entry : std::filesystem::directory_iterator(SKERRY_TEST_ASSETS))
        if (entry.path().filename() != "Map")
            skerry_test::ShareAssets(entry.path(), assets / entry.path().filename());
    // The other maps only have to be there: no game may start without every map the run lists.
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(SKERRY_TEST_ASSETS) / "Map"))
        if (entry.path().filename() != "Map_Start.json")
            std::filesystem::copy_file(entry.path(), assets / "Map" / entry.path().filename());
    auto map =
        nlohmann::json::parse(ReadAll(std::filesystem::path(SKERRY_TEST_ASSETS) / "Map" / "Map_Start.json"));
    map["rows"] = {"Ee....", "......", "......", "..Bb..", "......", "......", "......", "..[]..", "..[].."};
    std::ofstream(assets / "Map" / "Map_Start.json") << map.dump();
    auto out = dir.Path() / "batch.json";
    auto run =
        RunSkerry("--headless --autoplay --games 1 --assets " + assets.string() + " --out " + out.string());
    ASSERT_EQ(run.status, 0) << run.output;
    auto batch = nlohmann::json::parse(ReadAll(out));
    const auto& g = batch["games"][0];
    EXPECT_EQ(g["result"], "loss");
    EXPECT_EQ(g["pieces"], 1);
    EXPECT_EQ(g["placements"].size(), 1u);
    EXPECT_GT(g["troops"].get<int>(), 0);
    // Lost to a dead end, not in a fight.
    EXPECT_EQ(g["deadEnds"], nlohmann::json::array({"No island in reach"}));
    EXPECT_EQ(g["lostAt"], nlohmann::json::array());
    // Decided a few seconds after the one placement, not at the stuck limit.
    EXPECT_LT(g["seconds"].get<double>(), 60);
    EXPECT_EQ(batch["summary"]["stuck"], 0);

    // The same game played alone says why, once the game could no longer have moved by itself.
    auto report = dir.Path() / "report.json";
    auto single = RunSkerry("--headless --autoplay --seconds 20 --assets " + assets.string() + " --out " +
                            report.string());
    ASSERT_EQ(single.status, 0) << single.output;
    auto r = nlohmann::json::parse(ReadAll(report));
    nlohmann::json placed, deadEnd;
    for (const auto& e : r["events"]) {
        if (placed.is_null() && e["kind"] == "place" && e["ok"] == true) placed = e;
        if (deadEnd.is_null() && e["kind"] == "deadEnd") deadEnd = e;
    }
    ASSERT_FALSE(placed.is_null());
    ASSERT_FALSE(deadEnd.is_null()) << r["events"].dump();
    // The exit was never within reach of any piece the shop offered.
    EXPECT_EQ(deadEnd["reason"], "No island in reach");
    EXPECT_GE(deadEnd["t"].get<double>() - placed["t"].get<double>(), 6.0);

    // With a two-skull guard beside the start, the squad wins that fight first and then meets the dead
    // end: the game was lost to the dead end, not where it fought.
    map["rows"] = {"Ee..Bb", "......", "......", "......", "......", "......", "......", "2.[]..", "..[].."};
    map["bossPosition"] = {2, 0, 5.5};  // on its island in the top corner, out of the squad's reach
    std::ofstream(assets / "Map" / "Map_Start.json") << map.dump();
    run = RunSkerry("--headless --autoplay --games 1 --assets " + assets.string() + " --out " + out.string());
    ASSERT_EQ(run.status, 0) << run.output;
    const auto guarded = nlohmann::json::parse(ReadAll(out))["games"][0];
    EXPECT_EQ(guarded["result"], "loss");
    EXPECT_GT(guarded["coins"].get<int>(), 0) << "the guard's fight was never fought";
    EXPECT_EQ(guarded["deadEnds"], nlohmann::json::array({"No island in reach"}));
    EXPECT_EQ(guarded["lostAt"], nlohmann::json::array());
}

TEST(BotTest, ABatchCountsStuckGamesApartFromWinsAndLosses) {
    std::vector<skerry_app::GameResult> games(3);
    games[0] = {1, true, true, 30, 4, 9, 6, "", "", {}, {}, {}};
    games[1] = {2, false, false, 900, 1, 0, 2, "", "", {}, {}, {}};
    games[2] = {3, true, false, 40, 2, 5, 0, "", "", {}, {}, {}};
    auto batch = skerry_app::BatchSummary(games, "Map/Map_Start", {1.5, 45});
    const auto& s = batch["summary"];
    EXPECT_EQ(s["wins"], 1);
    EXPECT_EQ(s["losses"], 1);
    EXPECT_EQ(s["stuck"], 1);
    EXPECT_EQ(s["stuckSeeds"], nlohmann::json::array({2}));
    // One win in three games: the Wilson interval, to four places.
    EXPECT_EQ(s["winRateInterval"].dump(), "[0.0615,0.7923]");
    EXPECT_EQ(s["winRate"].dump(), "0.3333");
    // A stuck game has no length: the median is over the two that ended.
    EXPECT_DOUBLE_EQ(s["medianSeconds"].get<double>(), 35);
    std::string table = skerry_app::BatchTable(batch);
    EXPECT_NE(table.find("stuck               1"), std::string::npos) << table;
    EXPECT_NE(table.find("stuck seeds         2"), std::string::npos) << table;
    EXPECT_NE(table.find("95 % interval       6.2 to 79.2 %"), std::string::npos) << table;
    // The bot's pace is a setting of the batch, as the map is.
    EXPECT_EQ(s["think"], 1.5);
    EXPECT_EQ(s["dragFrames"], 45);
    EXPECT_NE(table.find("bot's pace          1.5 s to think, 45-frame drags"), std::string::npos) << table;
}

// The win rate's interval is Wilson's at 95 %: inside 0..1 at no wins and at all wins.
TEST(BotTest, TheWinRateIntervalIsWilsons) {
    struct Case {
        int wins, games;
        double low, high;
    } cases[] = {
        {0, 10, 0, 0.27753}, {5, 10, 0.23659, 0.76341}, {10, 10, 0.72247, 1}, {51, 100, 0.41348, 0.60578},
        {0, 0, 0, 1},  // nothing played, nothing known
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.wins) + " of " + std::to_string(c.games));
        std::array<double, 2> interval = skerry::WilsonInterval(c.wins, c.games);
        EXPECT_NEAR(interval[0], c.low, 1e-5);
        EXPECT_NEAR(interval[1], c.high, 1e-5);
        EXPECT_GE(interval[0], 0);
        EXPECT_LE(interval[1], 1);
    }
}

// --island N starts the run as if N - 1 maps had been won: past the run's list, the seventh island is the
// lair again a raise stronger than on the third, its three-skull island held at four, while the two-skull
// guard has grown one skull in two raises and a five-skull island keeps its five.
TEST(BotTest, IslandStartsTheRunFurtherOn) {
    TempDir dir;
    auto out = dir.Path() / "report.json";
    auto run = RunSkerry("--headless --seconds 4.5 --island 7 --out " + out.string());
    ASSERT_EQ(run.status, 0) << run.output;
    const nlohmann::json final = nlohmann::json::parse(ReadAll(out))["final"];
    EXPECT_EQ(final["mapCount"], 6);
    EXPECT_EQ(final["mapName"], "Map/Map_Lair");
    EXPECT_EQ(final["island"], "Island 7");
    std::map<std::pair<int, int>, int> skulls;
    for (const auto& t : final["tiles"])
        skulls[{t["x"].get<int>(), t["y"].get<int>()}] = t["skulls"].get<int>();
    EXPECT_EQ((skulls[{0, 3}]), 4);  // drawn with three
    EXPECT_EQ((skulls[{2, 3}]), 3);  // drawn with two
    EXPECT_EQ((skulls[{0, 5}]), 5);  // drawn with five
}

TEST(BotTest, WrongBatchOptionsAreRefusedWithAReason) {
    struct Case {
        std::vector<const char*> args;
        const char* says;
    } cases[] = {
        {{"--games", "0"}, "--games: \"0\" is not a whole number from 1 to 1000000"},
        {{"--headless", "--autoplay", "--games", "x"},
         "--games: \"x\" is not a whole number from 1 to 1000000"},
        {{"--headless", "--autoplay", "--games"}, "--games needs a whole number >= 1"},
        {{"--headless", "--games", "3"}, "--games needs --headless and --autoplay"},
        {{"--autoplay", "--games", "3"}, "--games needs --headless and --autoplay"},
        {{"--headless", "--autoplay", "--jobs", "2"}, "--jobs works with --games only"},
        {{"--headless", "--autoplay", "--games", "2", "--jobs", "-1"},
         "--jobs: \"-1\" is not a whole number from 1 to 1024"},
        {{"--map", ""}, "--map: needs a map's name or a map file's path, not an empty one"},
        {{"--headless", "--autoplay", "--script", "s.json"}, "--autoplay and --script cannot be combined"},
        {{"--island", "0"}, "--island: \"0\" is not a whole number from 1 to 1000"},
        {{"--island", "1001"}, "--island: \"1001\" is not a whole number from 1 to 1000"},
        {{"--island", "3", "--map", "Map/Map"}, "--island and --map cannot be combined"},
        {{"--headless", "--autoplay", "--games", "2", "--seconds", "5"},
         "--seconds cannot be combined with --games"},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"skerry"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        skerry_app::CommandLine options;
        std::string error;
        EXPECT_FALSE(skerry_app::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), options, error))
            << c.says;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    skerry_app::CommandLine ok;
    std::string error;
    const char* good[] = {"skerry", "--headless", "--autoplay", "--games",
                          "7",      "--jobs=2",   "--map",      "Map/Map"};
    ASSERT_TRUE(skerry_app::ParseCommandLine(8, good, ok, error)) << error;
    EXPECT_EQ(ok.Games, 7);
    EXPECT_EQ(ok.Jobs, 2);
    EXPECT_EQ(ok.Map, "Map/Map");
    EXPECT_TRUE(ok.Autoplay);
    const char* further[] = {"skerry", "--headless", "--island", "3"};
    skerry_app::CommandLine later;
    ASSERT_TRUE(skerry_app::ParseCommandLine(4, further, later, error)) << error;
    EXPECT_EQ(later.Island, 3);

    // The program says so and stops with a failure.
    auto run = RunSkerry("--autoplay --games 3");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find("skerry: --games needs --headless and --autoplay"), std::string::npos)
        << run.output;
}

}  // namespace
