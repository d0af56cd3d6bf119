// The authoring commands: check names every broken rule, balance tallies bot games and pictures them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "Balance.h"
#include "engine/Assets.h"
#include "game/MapTemplate.h"
#include "util/WinRate.h"

namespace fs = std::filesystem;

namespace {

// Tests the authoring tool from two sides. The check and balance tests run the real program
// through a shell and judge it by exit status and printed text, while the tally test calls the
// library directly with small hand-written game records, where each count can be worked out by
// hand. Files the commands read or write go into a temporary folder that each test removes at its
// end. Exit status 0 stands for success, 1 for a map that breaks rules and 2 for a command line
// lacking a required option.
struct Outcome {
    // Stays -1 when the shell could not be started or did not exit normally, a value no test
    // expects.
    int status = -1;
    std::string output;
};

// Runs skerry_author with `args` through the shell, stdout and stderr together.
Outcome Author(const std::string& args) {
    Outcome r;
    // popen pipes only standard output, so the redirection is what brings error messages into the
    // captured text.
    std::string cmd = std::string(SKERRY_AUTHOR) + " " + args + " --assets " + SKERRY_TEST_ASSETS + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    // Reads until the pipe closes, before pclose waits for the child. The length is passed to
    // append because fread does not end the buffer with a null.
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.output.append(buf, n);
    int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The process id keeps test runs going on at the same time out of each other's files, and the name
// separates tests within one run.
fs::path TempFolder(const std::string& name) {
    fs::path dir =
        fs::temp_directory_path() / ("skerry-author-test-" + name + "-" + std::to_string(getpid()));
    fs::create_directories(dir);
    return dir;
}

TEST(AuthorTest, CheckNamesEveryBrokenRuleOfAMapFileAndPassesTheShippedRun) {
    Outcome all = Author("check");
    EXPECT_EQ(all.status, 0) << all.output;
    EXPECT_NE(all.output.find("Map/Map_Start: playable"), std::string::npos) << all.output;

    fs::path dir = TempFolder("check");
    auto map = nlohmann::json::parse(std::ifstream(fs::path(SKERRY_TEST_ASSETS) / "Map" / "Map_Start.json"));
    // The boss's island without its boss, and a stray half of a guarded chest's island.
    map["rows"][3] = "5.BB.5";
    // Rows run from the top of the map down while y counts up, so here y = 8 - row: this edit is
    // reported at y 7, and the one to row 3 at y 5.
    map["rows"][1] = "..5.R.";
    const fs::path file = dir / "broken.json";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // command reads it.
    std::ofstream(file) << map.dump();
    Outcome bad = Author("check " + file.string());
    EXPECT_EQ(bad.status, 1) << bad.output;
    // All three faults are looked for in one output, so check must carry on after the first broken
    // rule.
    EXPECT_NE(bad.output.find("broken.json: rows: no boss"), std::string::npos) << bad.output;
    EXPECT_NE(bad.output.find("broken.json: tile (3, 5): a half of a 2x1 island"), std::string::npos)
        << bad.output;
    EXPECT_NE(bad.output.find("broken.json: tile (4, 7): a half of a 2x1 island"), std::string::npos)
        << bad.output;
    EXPECT_EQ(bad.output.find("playable"), std::string::npos) << bad.output;
    fs::remove_all(dir);
}

TEST(AuthorTest, TallyCountsCoveredSeaReachedIslandsAndWhereEachGameWasLost) {
    std::string error;
    auto map = engine::Assets(SKERRY_TEST_ASSETS).Load<skerry::MapTemplate>("Map/Map_Start", error);
    ASSERT_TRUE(map) << error;
    std::vector<skerry_author::Island> islands = skerry_author::IslandsOf(*map);
    ASSERT_EQ(islands.size(), 10u);
    EXPECT_EQ(islands[0].Cells.front(), (engine::Vec2i{0, 1}));
    EXPECT_EQ(islands[0].Holds, "3 skulls");
    EXPECT_EQ(islands[8].Holds, "chest, 3 skulls");
    EXPECT_EQ(islands[9].Holds, "exit");

    auto tile = [](int x, int y, const char* type) {
        return nlohmann::json{{"x", x}, {"y", y}, {"type", type}};
    };
    // Lost in the fight of the island at (0, 1) after covering the sea at (1, 1); the start's land and
    // a revealed island are no placements.
    nlohmann::json fight = {
        {"events",
         {{{"kind", "place"}, {"ok", true}},
          {{"kind", "reveal"}, {"x", 0}, {"y", 1}},
          {{"kind", "act"}, {"x", 0}, {"y", 1}, {"contents", "enemies"}},
          {{"kind", "panel"}, {"win", false}}}},
        {"final", {{"tiles", {tile(1, 1, "land"), tile(2, 0, "land"), tile(0, 1, "land")}}}}};
    // Lost at a dead end after a fight won; and a win.
    nlohmann::json deadEnd = {{"events",
                               {{{"kind", "act"}, {"x", 5}, {"y", 1}, {"contents", "enemies"}},
                                {{"kind", "deadEnd"}, {"reason", "Not enough coins"}},
                                {{"kind", "panel"}, {"win", false}}}},
                              {"final", {{"tiles", {tile(1, 1, "land")}}}}};
    nlohmann::json win = {{"events", {{{"kind", "panel"}, {"win", true}}}},
                          {"final", {{"tiles", nlohmann::json::array()}}}};
    skerry_author::BalanceTally tally;
    for (const auto* r : {&fight, &deadEnd, &win}) skerry_author::TallyGame(*map, islands, *r, tally);
    EXPECT_EQ(tally.Games, 3);
    EXPECT_EQ(tally.Wins, 1);
    // Counts successful place events, of which only the first game has one; PlacedOn below is
    // taken from the final tiles instead.
    EXPECT_EQ(tally.Placements, 1);
    // Cells are indexed as y * 6 + x on a map six wide, so (1, 1) is 7. It ends as land in both
    // lost games, hence 2.
    EXPECT_EQ(tally.PlacedOn[1 * 6 + 1], 2);
    EXPECT_EQ(tally.PlacedOn[0 * 6 + 2], 0) << "the start's land";
    EXPECT_EQ(tally.PlacedOn[1 * 6 + 0], 0) << "a revealed island";
    EXPECT_EQ(tally.Reached[0], 1);
    // The first game's last act was the fight at (0, 1), and the losing panel followed with no
    // dead end between, so the loss goes to that island.
    EXPECT_EQ(tally.LostAt[0], 1);
    EXPECT_EQ(tally.LostAt[1], 0) << "the fight at (5, 1) was won; the dead end lost the game";
    EXPECT_EQ(tally.DeadEnds["Not enough coins"], 1);

    auto [low, high] = skerry::WilsonInterval(14, 20);
    EXPECT_NEAR(low, 0.481, 0.001);
    EXPECT_NEAR(high, 0.855, 0.001);
}

TEST(AuthorTest, BalancePlaysTheBotAndPicturesTheMap) {
    fs::path dir = TempFolder("balance");
    const fs::path png = dir / "balance.png";
    Outcome run = Author("balance Map/Map_Start --games 4 --jobs 2 --out " + png.string());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Map/Map_Start, 4 games"), std::string::npos) << run.output;
    // J is the tenth letter, matching index 9 in the island list, which holds the exit.
    EXPECT_NE(run.output.find("  J       (0, 8)     exit"), std::string::npos) << run.output;
    // The number before this fragment is left open, since it depends on how the bot fares.
    EXPECT_NE(run.output.find(" of 4: "), std::string::npos) << run.output;
    ASSERT_TRUE(fs::exists(png));
    EXPECT_GT(fs::file_size(png), 10000u);
    // The same seeds play the same games.
    Outcome again = Author("balance Map/Map_Start --games 4 --jobs 3 --out " + png.string());
    // The second run uses three jobs instead of two, so the printed text must depend neither on
    // the job count nor on the order in which games finish.
    EXPECT_EQ(again.output, run.output);
    Outcome wrong = Author("balance Map/Map_Start --out " + png.string());
    EXPECT_EQ(wrong.status, 2) << "no --games";
    fs::remove_all(dir);
}

}  // namespace
