// Which map a run plays: --map naming a map the run lists, or any map file by its path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/EngineFixture.h"
#include "support/Files.h"
#include "support/RunProgram.h"

using skerry_test::ReadAll;
using skerry_test::RunSkerry;
using skerry_test::TempDir;

namespace {

TEST(MapChoiceTest, MapTakesAListedNameOrAMapFilesPath) {
    TempDir dir;
    // A map of the designer's own, outside the assets: the first map with its guard made a single skull.
    auto own =
        nlohmann::json::parse(ReadAll(std::filesystem::path(SKERRY_TEST_ASSETS) / "Map" / "Map_Start.json"));
    own["legend"]["2"]["difficulty"] = 0;
    const std::string file = (dir.Path() / "my map.json").string();
    std::ofstream(file) << own.dump();
    struct Case {
        std::string map;
        const char* mapName;  // as the report's state names it
        const char* island;
        const char* exit;
        int guardSkulls;  // on the island at (5, 1)
    } cases[] = {
        {"Map/Map", "Map/Map", "Island 2", "exit_r", 3},
        {"Map/Map_Start", "Map/Map_Start", "Island 1", "exit_l", 2},
        {"'" + file + "'", file.c_str(), "Island 1", "exit_l", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        auto out = dir.Path() / "report.json";
        auto run = RunSkerry("--headless --seconds 3 --map " + c.map + " --out " + out.string());
        ASSERT_EQ(run.status, 0) << run.output;
        auto report = nlohmann::json::parse(ReadAll(out));
        const auto& s = report["final"];
        EXPECT_EQ(s["mapName"], c.mapName);
        EXPECT_EQ(s["island"], c.island);
        int exits = 0;
        for (const auto& t : s["tiles"]) {
            exits += t["contents"] == c.exit ? 1 : 0;
            if (t["x"] == 5 && t["y"] == 1) {
                EXPECT_EQ(t["skulls"], c.guardSkulls);
            }
        }
        EXPECT_EQ(exits, 2);
    }
}

TEST(MapChoiceTest, AMapsOwnDrawListStocksItsShop) {
    TempDir dir;
    const std::filesystem::path assets = dir.Path() / "assets";
    skerry_test::ShareAssets(SKERRY_TEST_ASSETS, assets);
    std::ofstream(assets / "Pieces" / "Singles.json") << R"({"draws": [{"A": "Single", "B": "Single"}]})";
    auto map = nlohmann::json::parse(ReadAll(assets / "Map" / "Map_Start.json"));
    const std::string file = (dir.Path() / "singles.json").string();
    for (const char* list : {"", "Singles"}) {
        SCOPED_TRACE(list);
        if (*list) map["drawList"] = list;
        std::ofstream(file) << map.dump();
        auto out = dir.Path() / "report.json";
        auto run = RunSkerry("--headless --seconds 6 --assets " + assets.string() + " --map " + file +
                             " --out " + out.string());
        ASSERT_EQ(run.status, 0) << run.output;
        const nlohmann::json report = nlohmann::json::parse(ReadAll(out));
        const auto& slots = report["final"]["shop"]["slots"];
        ASSERT_EQ(slots.size(), 2u);
        // The shop's own list opens with an L of three cells in slot B; this one with a single cell.
        EXPECT_EQ(slots[1]["cells"].size(), *list ? 1u : 3u);
    }
}

// Every island of the run's list can be won, and no game of it gets stuck: the bot wins some of a few
// games on each, and loses some of them on every island past the first two.
TEST(MapChoiceTest, EveryIslandOfTheRunIsWonSometimesAndNeverStuck) {
    TempDir dir;
    const auto out = dir.Path() / "batch.json";
    for (int island = 1; island <= 5; ++island) {
        SCOPED_TRACE(island);
        auto run = RunSkerry("--headless --autoplay --games 12 --jobs 4 --island " + std::to_string(island) +
                             " --out " + out.string());
        ASSERT_EQ(run.status, 0) << run.output;
        const nlohmann::json summary = nlohmann::json::parse(ReadAll(out))["summary"];
        EXPECT_GT(summary["wins"].get<int>(), 0);
        EXPECT_EQ(summary["stuck"], 0);
        if (island > 2) {
            EXPECT_GT(summary["losses"].get<int>(), 0) << "not won every time";
        }
    }
}

}  // namespace
