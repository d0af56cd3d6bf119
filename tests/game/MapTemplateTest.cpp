// Map template files: the two game maps, and the messages for broken ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "engine/Assets.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "game/MapTemplate.h"
#include "game/Tile.h"
#include "support/EngineFixture.h"
#include "support/GameEngine.h"

using namespace skerry;

namespace {

std::string Valid(const std::string& rows, const std::string& extra = "") {
    return R"({"spawnPosition": [0, 0, -3.1], "startPosition": [0, 0, -2.2],
               "exitLeftPosition": [-2, 0, 5.2], "exitRightPosition": [-2, 0, 5.2],
               "legend": {".": {"type": "empty"}, "#": {"type": "land"},
                          "e": {"type": "hidden", "contents": "exit_l"}, "s": {"type": "hidden", "contents": "enemies", "difficulty": 1})" +
           extra + R"(}, "rows": )" + rows + "}";
}
const std::string k_rows =
    R"(["ee....", "......", "......", "......", ".s....", "......", "......", "..##..", "..##.."])";

TEST(MapTemplateTest, BothGameMapsLoadWithEveryKindOfContent) {
    engine::Assets assets(SKERRY_TEST_ASSETS);
    for (const char* path : {"Map/Map_Start", "Map/Map"}) {
        std::string error;
        auto map = assets.Load<MapTemplate>(path, error);
        ASSERT_TRUE(map) << error;
        ASSERT_EQ(map->Tiles.size(), 54u);
        std::set<TileContents> contents;
        std::set<int> difficulties;
        for (const auto& t : map->Tiles) {
            contents.insert(t.Contents);
            if (t.Contents == TileContents::enemies) difficulties.insert(t.Difficulty);
        }
        EXPECT_TRUE(contents.count(TileContents::reward)) << path;
        EXPECT_TRUE(contents.count(TileContents::boss)) << path;
        EXPECT_TRUE(contents.count(TileContents::exit_l) || contents.count(TileContents::exit_r)) << path;
        EXPECT_GE(difficulties.size(), 3u) << path;
        // The boss stands at (0, 0, 2.5) on the island either side of x = 0; one cell of it holds the
        // boss (a second would wake it twice), the one whose close-up centres on it.
        EXPECT_EQ(map->At(2, 5).Type, TileType::hidden) << path;
        EXPECT_EQ(map->At(2, 5).Contents, TileContents::empty) << path;
        EXPECT_EQ(map->At(3, 5).Contents, TileContents::boss) << path;
        EXPECT_EQ(std::count_if(map->Tiles.begin(), map->Tiles.end(),
                                [](const auto& t) { return t.Contents == TileContents::boss; }),
                  1)
            << path;
        // A little land by the dock for the first pieces.
        EXPECT_EQ(map->At(2, 0).Type, TileType::land) << path;
        EXPECT_EQ(map->At(3, 0).Type, TileType::land) << path;
        EXPECT_TRUE(map->Template);
    }
}

TEST(MapTemplateTest, BrokenFilesNameTheFileTheTileAndTheReason) {
    struct Case {
        std::string text;
        std::string needle;
    };
    const Case cases[] = {
        {Valid(
             R"(["ee...", "......", "......", "......", ".s....", "......", "......", "..##..", "..##.."])"),
         "rows[0] (row 8): has 5 tiles; a row has 6 (cells missing)"},
        {Valid(
             R"(["ee.....", "......", "......", "......", ".s....", "......", "......", "..##..", "..##.."])"),
         "tiles outside the grid"},
        {Valid(R"(["ee....", "......", "......", "......", ".s....", "......", "..##..", "..##.."])"),
         "has 8 rows"},
        {Valid(
             R"(["ee....", "......", "......", "......", ".s..q.", "......", "......", "..##..", "..##.."])"),
         "tile (4, 4): letter 'q' is not in the legend"},
        {Valid(k_rows, R"(, "f": {"type": "forest"})"), "legend \"f\".type: unknown type \"forest\""},
        {Valid(k_rows, R"(, "g": {"type": "hidden", "contents": "gold"})"),
         "legend \"g\".contents: unknown contents"},
        {Valid(k_rows, R"(, "h": {"type": "hidden", "contents": "enemies", "difficulty": 7})"),
         "-1 (none) to 5"},
        {Valid(k_rows, R"(, "h": {"type": "hidden", "contents": "enemies", "difficulty": 6})"),
         "legend \"h\".difficulty: an enemies tile shows difficulty + 1 skulls"},
        {Valid(k_rows, R"(, "h": {"type": "hidden", "contents": "enemies", "difficulty": -2})"),
         "legend \"h\".difficulty: an enemies tile shows difficulty + 1 skulls"},
        {Valid(
             R"(["ee....", "......", "......", "......", ".s....", "......", "......", "......", "......"])"),
         "spawnPosition: must lie on land"},
        {"{\"rows\": []}", "spawnPosition: missing"},
        {"[1,", "Map/Broken.json:1:4: not valid JSON"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(MapTemplate::FromJson("Map/Broken.json", c.text, error), nullptr) << c.needle;
        EXPECT_EQ(error.rfind("Map/Broken.json:", 0), 0u) << error;
        EXPECT_NE(error.find(c.needle), std::string::npos) << error;
    }
    std::string error;
    auto ok = MapTemplate::FromJson("Map/Good.json", Valid(k_rows), error);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(ok->Picture().substr(0, 7), "ee....\n");
    EXPECT_EQ(ok->At(1, 4).Difficulty, 1);
}

TEST(MapTemplateTest, EnemiesFromNoSkullToAllFiveLoadAndShowThatMany) {
    const std::string rows =
        R"(["ee....", "......", "......", "......", ".s..nf", "......", "......", "..##..", "..##.."])";
    const std::string legend = R"(, "n": {"type": "hidden", "contents": "enemies", "difficulty": -1},
                                   "f": {"type": "hidden", "contents": "enemies", "difficulty": 5})";
    std::string error;
    auto map = MapTemplate::FromJson("Map/Edges.json", Valid(rows, legend), error);
    ASSERT_TRUE(map) << error;
    EXPECT_EQ(map->At(4, 4).Difficulty, -1);
    EXPECT_EQ(map->At(5, 4).Difficulty, 5);

    // Loaded from a file (the loader builds the prefab), then built and set up as the game does.
    skerry_test::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "Map");
    std::ofstream(dir.Path() / "Map" / "Edges.json") << Valid(rows, legend);
    engine::Assets files(dir.Path());
    auto loaded = files.Load<MapTemplate>("Map/Edges", error);
    ASSERT_TRUE(loaded && loaded->Template) << error;
    auto engine = skerry_test::MakeGameEngine(dir.Path(), 1, false);
    engine->RegisterScene("S", [](engine::Engine&) {});
    engine->LoadScene("S");
    engine::SceneObject* root = &engine->Instantiate(*loaded->Template);
    std::map<std::pair<int, int>, int> skulls;
    for (Tile* t : root->GetComponentsInChildren<Tile>()) {
        t->Setup(t->Coordinates.X, t->Coordinates.Y, t->Type, t->Contents);
        skulls[{t->Coordinates.X, t->Coordinates.Y}] = t->ShownSkulls();
    }
    EXPECT_EQ((skulls[{4, 4}]), 0);
    EXPECT_EQ((skulls[{5, 4}]), 5);
    EXPECT_EQ((skulls[{1, 4}]), 2);  // difficulty 1
    engine.reset();
    skerry_test::ResetGameStatics();
}

TEST(MapTemplateTest, FurtherMapsRaiseEveryIslandBySkullsUpToFive) {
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
    for (const Case& c : cases)
        EXPECT_EQ(DifficultyForMapCount(c.difficulty, c.mapCount), c.played)
            << "difficulty " << c.difficulty << " at map count " << c.mapCount;
}

}  // namespace
