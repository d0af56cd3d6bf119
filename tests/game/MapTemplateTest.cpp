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
#include "game/MapRules.h"
#include "game/MapTemplate.h"
#include "game/Tile.h"
#include "support/EngineFixture.h"
#include "support/GameEngine.h"

using namespace skerry;

namespace {

// Wraps `rows`, the text of a JSON list, in a file with the other fields a map needs. `extra` is
// spliced in after the legend's last entry, so it must start with a comma. Nothing is escaped or
// checked, which lets a test pass in a broken grid or legend. bossPosition (1.5, 3.5) falls in
// cell (4, 6), so a grid that is meant to load needs its 'b' there.
std::string Valid(const std::string& rows, const std::string& extra = "") {
    return R"({"spawnPosition": [0, 0, -3.1], "startPosition": [0, 0, -2.2],
               "exitLeftPosition": [-2, 0, 5.2], "exitRightPosition": [-2, 0, 5.2], "bossPosition": [1.5, 0, 3.5],
               "legend": {".": {"type": "empty"}, "#": {"type": "land"},
                          "E": {"type": "hidden", "contents": "exit_l", "sprite": "2x1", "suffix": "_0"},
                          "e": {"type": "hidden", "contents": "exit_l", "sprite": "2x1", "suffix": "_1"},
                          "b": {"type": "hidden", "contents": "boss"},
                          "s": {"type": "hidden", "contents": "enemies", "difficulty": 1})" +
           extra + R"(}, "rows": )" + rows + "}";
}
// The list runs from the top of the map down: string i is row y = 8 - i. So the 'b' in string 2 is
// cell (4, 6), the 's' in string 4 is (1, 4), and the land in strings 7 and 8 covers (2, 0) to (3,
// 1).
const std::string k_Rows =
    R"(["Ee....", "......", "....b.", "......", ".s....", "......", "......", "..##..", "..##.."])";

TEST(MapTemplateTest, BothGameMapsLoadWithEveryKindOfContent) {
    engine::Assets assets(SKERRY_TEST_ASSETS);
    for (const char* path : {"Map/Map_Start", "Map/Map"}) {
        std::string error;
        auto map = assets.Load<MapTemplate>(path, error);
        ASSERT_TRUE(map) << error;
        // 6 columns by 9 rows. It is an ASSERT because the cells read below rely on a full grid.
        ASSERT_EQ(map->Tiles.size(), 54u);
        std::set<TileContents> contents;
        std::set<int> difficulties;
        for (const auto& t : map->Tiles) {
            contents.insert(t.Contents);
            // Difficulty is gathered from enemies tiles alone, so a value left on another kind of
            // tile cannot make up the three different ones asked for below.
            if (t.Contents == TileContents::enemies) difficulties.insert(t.Difficulty);
        }
        EXPECT_TRUE(contents.count(TileContents::reward)) << path;
        EXPECT_TRUE(contents.count(TileContents::boss)) << path;
        EXPECT_TRUE(contents.count(TileContents::exit_l) || contents.count(TileContents::exit_r)) << path;
        EXPECT_GE(difficulties.size(), 3u) << path;
        // The boss stands at (0, 0, 2.5) on the island either side of x = 0; one cell of it holds the
        // boss (a second would wake it twice), the one whose close-up centres on it.
        EXPECT_EQ(map->At(2, 5).Type, TileType::hidden) << path;
        // With column x centred on -2.5 + x, a boss at x = 0 stands between columns 2 and 3. This
        // is the left of the two cells: hidden as part of the island, but without contents.
        EXPECT_EQ(map->At(2, 5).Contents, TileContents::empty) << path;
        EXPECT_EQ(map->At(3, 5).Contents, TileContents::boss) << path;
        // Counted over the whole grid, since the two cell checks above would not notice a boss
        // drawn somewhere else.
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
    // Several of these grids also lack a boss, yet the message must hold the format error looked
    // for here. The legend cases keep the good grid, which uses none of the added letters: a
    // legend entry is checked even when no tile refers to it. "[1," is three characters long, so
    // the parser stops at column 4, just past the end.
    const Case cases[] = {
        {Valid(
             R"(["Ee...", "......", "......", "......", ".s....", "......", "......", "..##..", "..##.."])"),
         "rows[0] (row 8): has 5 tiles; a row has 6 (cells missing)"},
        {Valid(
             R"(["Ee.....", "......", "......", "......", ".s....", "......", "......", "..##..", "..##.."])"),
         "tiles outside the grid"},
        {Valid(R"(["Ee....", "......", "......", "......", ".s....", "......", "..##..", "..##.."])"),
         "has 8 rows"},
        {Valid(
             R"(["Ee....", "......", "......", "......", ".s..q.", "......", "......", "..##..", "..##.."])"),
         "tile (4, 4): letter 'q' is not in the legend"},
        {Valid(k_Rows, R"(, "f": {"type": "forest"})"), "legend \"f\".type: unknown type \"forest\""},
        {Valid(k_Rows, R"(, "g": {"type": "hidden", "contents": "gold"})"),
         "legend \"g\".contents: unknown contents"},
        {Valid(k_Rows, R"(, "h": {"type": "hidden", "contents": "enemies", "difficulty": 7})"),
         "-1 (none) to 5"},
        {Valid(k_Rows, R"(, "h": {"type": "hidden", "contents": "enemies", "difficulty": 6})"),
         "legend \"h\".difficulty: an enemies tile shows difficulty + 1 skulls"},
        {Valid(k_Rows, R"(, "h": {"type": "hidden", "contents": "enemies", "difficulty": -2})"),
         "legend \"h\".difficulty: an enemies tile shows difficulty + 1 skulls"},
        {Valid(
             R"(["Ee....", "......", "......", "......", ".s....", "......", "......", "......", "......"])"),
         "spawnPosition: must lie on land"},
        {"{\"rows\": []}", "spawnPosition: missing"},
        {"[1,", "Map/Broken.json:1:4: not valid JSON"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(MapTemplate::FromJson("Map/Broken.json", c.text, error), nullptr) << c.needle;
        // rfind from position 0 asks whether the message starts with the file's name. No space
        // follows the colon in the pattern because a parser error goes straight on with its line
        // and column.
        EXPECT_EQ(error.rfind("Map/Broken.json:", 0), 0u) << error;
        EXPECT_NE(error.find(c.needle), std::string::npos) << error;
    }
    std::string error;
    // The same wrapper with the good grid must load, which shows that the refusals above come from
    // the one change in each text.
    auto ok = MapTemplate::FromJson("Map/Good.json", Valid(k_Rows), error);
    ASSERT_TRUE(ok) << error;
    // Seven characters are the six tiles of the top row and its line break, so the picture runs
    // from the top down like the file.
    EXPECT_EQ(ok->Picture().substr(0, 7), "Ee....\n");
    EXPECT_EQ(ok->At(1, 4).Difficulty, 1);
}

TEST(MapTemplateTest, EnemiesFromNoSkullToAllFiveLoadAndShowThatMany) {
    // 'n' is at (3, 4) and 'f' at (5, 4), the two ends of the accepted range -1 to 5; 's' at (1,
    // 4) lies between them.
    const std::string rows =
        R"(["Ee....", "......", "....b.", "......", ".s.n.f", "......", "......", "..##..", "..##.."])";
    const std::string legend = R"(, "n": {"type": "hidden", "contents": "enemies", "difficulty": -1},
                                   "f": {"type": "hidden", "contents": "enemies", "difficulty": 5})";
    std::string error;
    auto map = MapTemplate::FromJson("Map/Edges.json", Valid(rows, legend), error);
    ASSERT_TRUE(map) << error;
    EXPECT_EQ(map->At(3, 4).Difficulty, -1);
    EXPECT_EQ(map->At(5, 4).Difficulty, 5);

    // Loaded from a file (the loader builds the prefab), then built and set up as the game does.
    skerry_test::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "Map");
    // The stream is a temporary that closes at the end of this statement, so the whole text is on
    // disk before the loader opens it.
    std::ofstream(dir.Path() / "Map" / "Edges.json") << Valid(rows, legend);
    engine::Assets files(dir.Path());
    auto loaded = files.Load<MapTemplate>("Map/Edges", error);
    ASSERT_TRUE(loaded && loaded->Template) << error;
    auto engine = skerry_test::MakeGameEngine(dir.Path(), 1, false);
    // The scene adds nothing of its own; the tiles come from the template instantiated below.
    engine->RegisterScene("S", [](engine::Engine&) {});
    engine->LoadScene("S");
    engine::SceneObject* root = &engine->Instantiate(*loaded->Template);
    std::map<std::pair<int, int>, int> skulls;
    for (Tile* t : root->GetComponentsInChildren<Tile>()) {
        // Setup is given the tile's own values and has to run before the skulls are read.
        t->Setup(t->Coordinates.X, t->Coordinates.Y, t->Type, t->Contents);
        skulls[{t->Coordinates.X, t->Coordinates.Y}] = t->ShownSkulls();
    }
    // Difficulty + 1 skulls, at most five: -1 gives 0, 1 gives 2, and 5 would give 6 but shows 5.
    // The inner parentheses keep the macro from splitting its arguments at the comma inside the
    // key.
    EXPECT_EQ((skulls[{3, 4}]), 0);
    EXPECT_EQ((skulls[{5, 4}]), 5);
    EXPECT_EQ((skulls[{1, 4}]), 2);  // difficulty 1
    engine.reset();
}

TEST(MapTemplateTest, AMapThatCannotBePlayedIsRefusedNamingTheCellAndTheRule) {
    // Beside the base legend: the two halves of a 2 × 1 enemy island, and an exit drawn on land.
    const std::string legend =
        R"(, "g": {"type": "hidden", "contents": "enemies", "sprite": "2x1", "suffix": "_0"},
                                   "h": {"type": "hidden", "contents": "enemies", "sprite": "2x1", "suffix": "_1"},
                                   "x": {"type": "land", "contents": "exit_l"})";
    // Joins the strings into the JSON list that Valid expects. They are not escaped, so a tile
    // letter cannot be a quote or a backslash.
    auto rows = [](std::vector<std::string> r) {
        std::string out = "[";
        for (size_t i = 0; i < r.size(); ++i) out += (i ? ", \"" : "\"") + r[i] + "\"";
        return out + "]";
    };
    // Each message names the cell where the rule breaks. Of the bosses at (5, 4) and (4, 6) the
    // lower one counts as the first. The enemy at (0, 0) is out of reach because both its
    // neighbours, (1, 0) and (0, 1), are land already, which leaves no sea beside it to place a
    // piece on. A lone "_0" half looks for its partner one cell to the right, a lone "_1" one cell
    // to the left.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{".s....", "......", "....b.", "......", ".s....", "......", "......", "..##..", "..##.."},
         "rows: no exit"},
        {{"Ee..Ee", "......", "....b.", "......", ".s....", "......", "......", "..##..", "..##.."},
         "tile (4, 8): a second exit island (the first at (0, 8))"},
        {{"Ee....", "......", "......", "......", ".s....", "......", "......", "..##..", "..##.."},
         "rows: no boss"},
        {{"Ee....", "......", "....b.", "......", ".s...b", "......", "......", "..##..", "..##.."},
         "tile (4, 6): a second boss (the first at (5, 4))"},
        {{"Ee....", "......", "....b.", "......", ".s....", "......", "......", "...s..", "...s.."},
         "rows: no start island"},
        {{"Ee....", "......", "....b.", "g.....", ".s....", "......", "......", "..##..", "..##.."},
         "tile (0, 5): a half of a 2x1 island without its other half: its \"_1\" belongs at (1, 5)"},
        {{"Ee....", "......", "....b.", "h.....", ".s....", "......", "......", "..##..", "..##.."},
         "tile (0, 5): a half of a 2x1 island without its other half: its \"_0\" belongs at (-1, 5), off the "
         "map"},
        {{"Ee....", "......", "....b.", "......", ".ss...", "......", "......", "..##..", "..##.."},
         "tile (1, 4): islands side by side: this one and the one at (2, 4)"},
        {{"Ee....", "......", "....b.", "......", ".s....", "......", "......", "#.##..", "s###.."},
         "tile (0, 0): an island no placement could ever reach"},
        {{"Ee....", "......", "...b..", "......", ".s....", "......", "......", "..##..", "..##.."},
         "tile (3, 6): the boss would stand off its island: bossPosition lies at (4, 6)"},
        {{"Ee....", "......", "....b.", "......", ".s....", "......", "......", "..##..", "..##x."},
         "tile (4, 0): an exit on land or sea is never revealed"},
    };
    for (const auto& [grid, needle] : cases) {
        std::string error;
        EXPECT_EQ(MapTemplate::FromJson("Map/Bad.json", Valid(rows(grid), legend), error), nullptr) << needle;
        // Stricter than a search: the broken rule must come right after the file's name, as the
        // first thing reported.
        EXPECT_EQ(error.rfind("Map/Bad.json: " + needle, 0), 0u) << error;
    }
    // A tool sees every broken rule, not only the first: no boss, and a stray half.
    std::string error;
    // FormFromJson returns a map that is well formed even if it cannot be played, where FromJson
    // would refuse it, so the rules can be run on it separately.
    auto form = MapTemplate::FormFromJson("Map/Bad.json",
                                          Valid(rows({"Ee....", "......", "......", "g.....", ".s....",
                                                      "......", "......", "..##..", "..##.."}),
                                                legend),
                                          error);
    ASSERT_TRUE(form) << error;
    std::vector<MapProblem> problems = FindMapProblems(*form);
    ASSERT_EQ(problems.size(), 2u);
    // A rule about the whole grid reports "rows", a rule about one cell reports that cell: the 'g'
    // in string 3 is (0, 5).
    EXPECT_EQ(problems[0].Where(), "rows");
    EXPECT_EQ(problems[1].Where(), "tile (0, 5)");
}

TEST(MapTemplateTest, EveryShippedMapKeepsEveryRule) {
    engine::Assets assets(SKERRY_TEST_ASSETS);
    int maps = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(SKERRY_TEST_ASSETS) / "Map")) {
        const std::string name = entry.path().stem().string();
        // Run.json shares the folder but holds the run of islands, which is not a map template.
        if (name == "Run") continue;
        SCOPED_TRACE(name);
        std::string error;
        auto map = assets.Load<MapTemplate>("Map/" + name, error);
        ASSERT_TRUE(map) << error;
        EXPECT_TRUE(FindMapProblems(*map).empty());
        ++maps;
    }
    // Without a least count, an empty folder would pass with nothing checked.
    EXPECT_GE(maps, 5);
}

}  // namespace
