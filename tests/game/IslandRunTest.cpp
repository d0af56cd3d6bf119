// The run of islands as data: which map each island plays, how much stronger, and broken run files.
#include <gtest/gtest.h>

#include "engine/Assets.h"
#include "game/IslandRun.h"
#include "game/MapTemplate.h"

using namespace skerry;

namespace {

// The run as it played before it was data: the first map, then the second, one raise more each time.
const char* k_TwoMaps = R"({"islands": [{"map": "Map/Map_Start"}, {"map": "Map/Map"}],
    "repeatFrom": 2, "raisePerRepeat": 1,
    "growth": {"mostSkulls": 5, "smallIsland": 2, "smallEvery": 2, "smallMostSkulls": 3}})";

std::shared_ptr<IslandRun> Parse(const std::string& text, std::string& error) {
    return IslandRun::FromJson("Map/Run.json", text, error);
}

TEST(IslandRunTest, FurtherIslandsRaiseEveryIslandBySkullsUpToFive) {
    std::string error;
    auto run = Parse(k_TwoMaps, error);
    ASSERT_TRUE(run) << error;
    struct Case {
        int difficulty;
        int mapCount;
        int played;
    } cases[] = {
        {1, 0, 1},  {1, 1, 1},    {4, 1, 4},  // the first two maps as drawn
        {2, 2, 3},  {2, 3, 4},    {3, 2, 4},  // then one skull more a map
        {1, 2, 1},  {1, 3, 2},    {1, 4, 2},  // two skulls or fewer: one more every second map,
        {1, 5, 2},  {1, 1000, 2}, {0, 5, 2},  // never past three,
        {-1, 3, 0}, {-1, 9, 2},               // from none as well
        {3, 5, 4},  {2, 1000, 4},             // never past five skulls
        {4, 9, 4},  {5, 9, 5},                // an island drawn with all five keeps them
        {1, -3, 1},                           // a count below zero plays as the first map
    };
    for (const Case& c : cases) {
        IslandRun::Entry island = run->At(c.mapCount);
        EXPECT_EQ(island.Map, c.mapCount <= 0 ? "Map/Map_Start" : "Map/Map") << c.mapCount;
        EXPECT_EQ(run->Difficulty(c.difficulty, island.Raise), c.played)
            << "difficulty " << c.difficulty << " at map count " << c.mapCount;
    }
}

TEST(IslandRunTest, PastTheListTheRunGoesRoundFromItsRepeatIslandEachRoundStronger) {
    std::string error;
    auto run = Parse(R"({"islands": [{"map": "Map/A"}, {"map": "Map/B", "raise": 1}, {"map": "Map/C"}],
                         "repeatFrom": 2, "raisePerRepeat": 2})",
                     error);
    ASSERT_TRUE(run) << error;
    const std::pair<const char*, int> expected[] = {{"Map/A", 0}, {"Map/B", 1}, {"Map/C", 0}, {"Map/B", 3},
                                                    {"Map/C", 2}, {"Map/B", 5}, {"Map/C", 4}};
    for (int count = 0; count < 7; ++count) {
        EXPECT_EQ(run->At(count).Map, expected[count].first) << count;
        EXPECT_EQ(run->At(count).Raise, expected[count].second) << count;
    }
    EXPECT_EQ(run->FirstIslandOf("Map/C"), 2);
    EXPECT_FALSE(run->FirstIslandOf("Map/D"));
    EXPECT_EQ(run->Maps(), (std::vector<std::string>{"Map/A", "Map/B", "Map/C"}));
    // The raise stops at its bound however long the run.
    EXPECT_EQ(run->At(2000000000).Raise, IslandRun::k_MaxRaise);
}

TEST(IslandRunTest, BrokenRunFilesNameTheFieldAndTheReason) {
    const std::pair<std::string, std::string> cases[] = {
        {R"({})", "islands: missing"},
        {R"({"islands": []})", "islands: must be a list of at least one island"},
        {R"({"islands": [{"raise": 1}]})", "islands[0].map: must name a map template"},
        {R"({"islands": [{"map": "Map/A", "raise": -1}]})",
         "islands[0].raise: must be a whole number from 0"},
        {R"({"islands": [{"map": "Map/A", "skulls": 1}]})", "islands[0].skulls: unknown field"},
        {R"({"islands": [{"map": "Map/A"}], "repeatFrom": 2})",
         "repeatFrom: must name a listed island, 1 to 1"},
        {R"({"islands": [{"map": "Map/A"}], "growth": {"mostSkulls": 6}})",
         "growth.mostSkulls: must be a whole"},
        {R"({"islands": [{"map": "Map/A"}], "growth": {"smallEvery": 0}})",
         "growth.smallEvery: must be a whole"},
        {R"({"islands": [{"map": "Map/A"}], "loop": 1})", "loop: unknown field"},
    };
    for (const auto& [text, needle] : cases) {
        std::string error;
        EXPECT_FALSE(Parse(text, error)) << needle;
        EXPECT_NE(error.find("Map/Run.json: " + needle), std::string::npos) << error;
    }
}

TEST(IslandRunTest, TheShippedRunListsMapsThatLoad) {
    engine::Assets assets(SKERRY_TEST_ASSETS);
    std::string error;
    auto run = assets.Load<IslandRun>(IslandRun::k_Path, error);
    ASSERT_TRUE(run) << error;
    EXPECT_EQ(run->At(0).Map, "Map/Map_Start");
    EXPECT_EQ(run->At(1).Map, "Map/Map");
    for (const std::string& map : run->Maps()) EXPECT_TRUE(assets.Load<MapTemplate>(map, error)) << error;
}

}  // namespace
