// Piece templates and the draw list: the game's own files, the shapes accepted, the messages for broken
// files, and the piece object a template builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "engine/Assets.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/input/PointerTarget.h"
#include "engine/render/SpriteRenderer.h"
#include "game/Grid3x3Reference.h"
#include "game/Map.h"
#include "game/Piece.h"
#include "game/PieceTemplate.h"
#include "game/Tile.h"
#include "support/EngineFixture.h"
#include "support/GameEngine.h"
#include "util/Atlas.h"

using namespace skerry;
namespace fs = std::filesystem;

namespace {

using Coords = std::set<std::pair<int, int>>;

// All five lie in the centre cell, which reaches 0.5 each way, so they suit any accepted piece.
// The last is exactly on a corner of the cell, and the edge counts as inside.
const std::string k_CentreSpawns = "[[0, 0], [0.2, 0.2], [-0.2, 0.2], [0.2, -0.2], [-0.5, -0.5]]";

// `cells` and `spawns` are JSON text put in as they stand, so a case can pass a value of the wrong
// type. `extra` follows the spawn points and must start with a comma.
std::string PieceText(const std::string& cells, const std::string& spawns = k_CentreSpawns,
                      const std::string& extra = "") {
    return "{\"cells\": " + cells + ", \"spawnPositions\": " + spawns + extra + "}";
}

// The land cells as offsets from the centre, y up (the top row is y 1).
Coords LandOf(const PieceTemplate& t) {
    Coords out;
    // Cells is stored row by row from the top left: index 2 is column 2 of row 0, offset (1, 1),
    // and index 7 is column 1 of row 2, offset (0, -1).
    for (int i = 0; i < 9; ++i)
        if (t.Cells[static_cast<size_t>(i)]) out.insert({i % 3 - 1, 1 - i / 3});
    return out;
}

// How a refusal of `file` begins: "FILE: FIELD: ", or for a fault the parser found "FILE:LINE:COLUMN: "
// (`field` ":1:4") or "FILE: " (`field` empty).
std::string MessageStart(const std::string& file, const std::string& field) {
    // Handled first, because the join below would otherwise give "FILE: : " for an empty field.
    if (field.empty()) return file + ": ";
    // ":1:4" gives "FILE:1:4: ", while "cells" gives "FILE: cells: ".
    return file + (field[0] == ':' ? field : ": " + field) + ": ";
}

// Replaces what the file held, since the draw list test writes the same path once per case. The
// temporary stream closes before the function returns, so a load right after it sees the full
// text.
void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::trunc) << text;
}

// A private assets folder holding copies of the game's piece files (the draw list left out).
void CopyRealPieces(const fs::path& root) {
    // copy_file throws when its target exists, so `root` must not hold these pieces yet.
    fs::create_directories(root / "Pieces");
    for (const auto& entry : fs::directory_iterator(fs::path(SKERRY_TEST_ASSETS) / "Pieces"))
        if (entry.path().stem() != "DrawList")
            fs::copy_file(entry.path(), root / "Pieces" / entry.path().filename());
}

TEST(PieceTemplateTest, AcceptedShapesPricesAndSpawnPoints) {
    struct Case {
        std::string text;
        Coords land;
        int price;
    };
    // A file without a price gets 5; 0 and 999 are the ends of the range. Each L here has the
    // centre at one end: the second cell is beside the centre, the third turns off from the
    // second. The spawn point [1.5, 0] is accepted because cell (1, 0) reaches from 0.5 to 1.5 in
    // x. The four-cell layout touches at corners alone and still loads.
    const Case cases[] = {
        {PieceText(R"(["...", ".#.", "..."])"), {{0, 0}}, 5},
        // Spawn points may sit on the far edge of a cell.
        {PieceText(R"(["...", ".##", "..."])", "[[0, 0], [1.5, 0], [1, 0.5], [0.5, -0.5], [1.2, 0.1]]",
                   R"(, "price": 0)"),
         {{0, 0}, {1, 0}},
         0},
        {PieceText(R"([".#.", ".#.", "..."])", "[[0, 1.5], [0, 0], [0, 0], [0, 0], [0, 0]]"),
         {{0, 0}, {0, 1}},
         5},
        {PieceText(R"(["...", "##.", "..."])"), {{0, 0}, {-1, 0}}, 5},
        // Each L with its corner on either side of its side neighbour, and the drawable one of the
        // pair that is refused below.
        {PieceText(R"(["...", ".##", "..#"])", "[[1, -1], [0, 0], [1, 0], [1.4, -1.4], [0, 0]]",
                   R"(, "price": 999)"),
         {{0, 0}, {1, 0}, {1, -1}},
         999},
        {PieceText(R"(["..#", ".##", "..."])"), {{0, 0}, {1, 0}, {1, 1}}, 5},
        {PieceText(R"([".##", ".#.", "..."])", "[[1, 1], [0, 1], [0, 0], [0, 0], [0, 0]]"),
         {{0, 0}, {0, 1}, {1, 1}},
         5},
        {PieceText(R"(["...", ".#.", "##."])"), {{0, 0}, {0, -1}, {-1, -1}}, 5},
        {PieceText(R"(["#..", "##.", "..."])"), {{0, 0}, {-1, 0}, {-1, 1}}, 5},
        // Four or more cells: any layout with the centre, joined or not.
        {PieceText(R"(["#.#", ".#.", "#.."])"), {{-1, 1}, {1, 1}, {0, 0}, {-1, -1}}, 5},
        {PieceText(R"(["###", "###", "###"])", "[[-1.5, 1.5], [1.5, -1.5], [0, 0], [1, 1], [-1, 0]]"),
         {{-1, 1}, {0, 1}, {1, 1}, {-1, 0}, {0, 0}, {1, 0}, {-1, -1}, {0, -1}, {1, -1}},
         5},
    };
    for (const Case& c : cases) {
        std::string error;
        auto t = PieceTemplate::FromJson("Pieces/Good.json", c.text, error);
        // An ASSERT, since the checks below read through the pointer; the message carries the text
        // to tell the cases apart.
        ASSERT_TRUE(t) << error << "\n" << c.text;
        EXPECT_EQ(LandOf(*t), c.land) << c.text;
        EXPECT_EQ(t->Price, c.price) << c.text;
        EXPECT_EQ(t->SpawnPositions.size(), 5u) << c.text;
    }
    std::string error;
    auto t = PieceTemplate::FromJson(
        "Pieces/Good.json",
        PieceText(R"(["...", ".##", "..."])", "[[0, 0], [1.5, 0], [1, 0.5], [0.5, -0.5], [1.25, 0.1]]"),
        error);
    ASSERT_TRUE(t) << error;
    // The file's pair [x, z] becomes (x, 0, z), in the order of the file: [1, 0.5] turns into (1,
    // 0, 0.5).
    const engine::Vec3 expected[] = {
        {0, 0, 0}, {1.5f, 0, 0}, {1, 0, 0.5f}, {0.5f, 0, -0.5f}, {1.25f, 0, 0.1f}};
    // With both ends given for both lists, std::equal also fails when their lengths differ.
    EXPECT_TRUE(std::equal(t->SpawnPositions.begin(), t->SpawnPositions.end(), std::begin(expected),
                           std::end(expected)));
}

TEST(PieceTemplateTest, BrokenFilesNameTheFileTheFieldAndTheReason) {
    const std::string single = R"(["...", ".#.", "..."])";
    struct Case {
        std::string text, field, reason;
    };
    // The "cels" file lacks "cells" as well, yet the unknown name is reported, which points at the
    // misspelling. Prices 5.5 and "5" fail on their type, -1 and 1000 on the range.
    // 18446744073709551615 is 2^64 - 1, which would turn into -1 in a signed 64-bit number, and
    // must still get the range message. The point at 0.51 is just past the cell's edge at 0.5. Of
    // the three-cell layouts, a straight line and one with the centre at the corner are both
    // refused as not "an L".
    const Case cases[] = {
        // Text the parser refuses: its line and column (or its reason) follow the file's name.
        {"[1,", ":1:4", "not valid JSON"},
        // Beyond double range: refused, not thrown.
        {PieceText(single, "[[1e400, 0], [0, 0], [0, 0], [0, 0], [0, 0]]"), "", "not valid JSON ("},
        {"[]", "(file)", "JSON object"},
        {PieceText(single, k_CentreSpawns, R"(, "colour": "red")"), "colour", "unknown field"},
        {R"({"spawnPositions": [], "cels": []})", "cels", "unknown field"},
        {"{\"spawnPositions\": " + k_CentreSpawns + "}", "cells", "missing"},
        {PieceText(R"(["...", ".#."])"), "cells", "3 rows"},
        {PieceText(R"("...#...")"), "cells", "3 rows"},
        {PieceText(R"(["...", ".#..", "..."])"), "cells[1]", "3 characters"},
        {PieceText(R"(["...", ".#.", 7])"), "cells[2]", "3 characters"},
        {PieceText(R"(["..x", ".#.", "..."])"), "cells[0]", "'x'"},
        {PieceText(R"(["...", "#.#", "..."])"), "cells[1]", "centre"},
        {PieceText(R"(["#..", ".#.", "..."])"), "cells", "side neighbour"},
        {PieceText(R"(["...", "###", "..."])"), "cells", "an L"},
        {PieceText(R"([".#.", ".##", "..."])"), "cells", "an L"},
        {PieceText(R"(["#.#", ".#.", "..."])"), "cells", "an L"},
        {PieceText(R"(["##.", ".#.", "..."])"), "cells", "no island art"},
        {PieceText(single, k_CentreSpawns, R"(, "price": 5.5)"), "price", "whole number"},
        {PieceText(single, k_CentreSpawns, R"(, "price": "5")"), "price", "whole number"},
        {PieceText(single, k_CentreSpawns, R"(, "price": -1)"), "price", "0 to 999"},
        {PieceText(single, k_CentreSpawns, R"(, "price": 1000)"), "price", "0 to 999"},
        {PieceText(single, k_CentreSpawns, R"(, "price": 18446744073709551615)"), "price", "0 to 999"},
        {R"({"cells": ["...", ".#.", "..."]})", "spawnPositions", "missing"},
        {PieceText(single, R"({"x": 0})"), "spawnPositions", "list"},
        {PieceText(single, "[[0, 0], [0, 0], [0, 0], [0, 0]]"), "spawnPositions", "has 4 points"},
        {PieceText(single, "[[0, 0], [0, 0], [0, 0], [0, 0], [0, 0], [0, 0]]"), "spawnPositions",
         "has 6 points"},
        {PieceText(single, "[[0, 0], [0, 0], [0, 0], [0], [0, 0]]"), "spawnPositions[3]", "[x, z]"},
        {PieceText(single, "[[0, 0], [0, 0], [0, 0], [0, 0, 0], [0, 0]]"), "spawnPositions[3]", "[x, z]"},
        {PieceText(single, R"([[0, 0], [0, "0"], [0, 0], [0, 0], [0, 0]])"), "spawnPositions[1]", "[x, z]"},
        {PieceText(single, "[[0, 0], [0, 0], [0, 0], [0, 0], [0.51, 0]]"), "spawnPositions[4]",
         "no land cell"},
        {PieceText(single, "[[0, 0], [0, 0], [0, -0.51], [0, 0], [0, 0]]"), "spawnPositions[2]",
         "no land cell"},
        // On the frame but on a cell the piece does not have.
        {PieceText(R"(["...", ".##", "..."])", "[[0, 0], [0, 1], [0, 0], [0, 0], [0, 0]]"),
         "spawnPositions[1]", "no land cell"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(PieceTemplate::FromJson("Pieces/Bad.json", c.text, error), nullptr) << c.text;
        // The field must stand right after the file's name, so a message that blames another field
        // fails even if it holds the same reason. The reason itself may come anywhere.
        EXPECT_EQ(error.rfind(MessageStart("Pieces/Bad.json", c.field), 0), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(PieceTemplateTest, EveryGamePieceLoadsWithTheShapeItsNameSays) {
    // A corner's name gives the way from the centre: RightUp goes right to (1, 0), then up to (1,
    // 1), while UpRight goes up to (0, 1), then right to the same (1, 1). Up and then left is
    // absent, as that is the layout refused above for having no island art.
    const std::map<std::string, Coords> named = {
        {"Single", {{0, 0}}},
        {"PairH", {{0, 0}, {1, 0}}},
        {"PairV", {{0, 0}, {0, 1}}},
        {"CornerRightUp", {{0, 0}, {1, 0}, {1, 1}}},
        {"CornerRightDown", {{0, 0}, {1, 0}, {1, -1}}},
        {"CornerLeftUp", {{0, 0}, {-1, 0}, {-1, 1}}},
        {"CornerLeftDown", {{0, 0}, {-1, 0}, {-1, -1}}},
        {"CornerUpRight", {{0, 0}, {0, 1}, {1, 1}}},
        {"CornerDownRight", {{0, 0}, {0, -1}, {1, -1}}},
        {"CornerDownLeft", {{0, 0}, {0, -1}, {-1, -1}}},
    };
    engine::Assets assets(SKERRY_TEST_ASSETS);
    std::set<std::string> seen;
    for (const auto& entry : fs::directory_iterator(fs::path(SKERRY_TEST_ASSETS) / "Pieces")) {
        std::string name = entry.path().stem().string();
        // The draw list is in the same folder but is not a piece.
        if (name == "DrawList") continue;
        std::string error;
        auto t = assets.Load<PieceTemplate>("Pieces/" + name, error);
        ASSERT_TRUE(t) << error;
        // The name comes from the file, not from a field in it, and the prefab's name is built
        // from it, such as "Piece_Single".
        EXPECT_EQ(t->Name, name);
        EXPECT_TRUE(t->Template) << name;
        EXPECT_EQ(t->Template->Name, "Piece_" + name);
        // A piece outside the table has no expected shape and is checked for loading alone.
        if (auto it = named.find(name); it != named.end()) {
            EXPECT_EQ(LandOf(*t), it->second) << name;
        }
        seen.insert(name);
    }
    // The loop above visits the files that exist, so a piece deleted from the folder would go
    // unnoticed without this second pass over the table.
    for (const auto& [name, land] : named) EXPECT_TRUE(seen.count(name)) << name << " is missing";
}

TEST(PieceTemplateTest, GameDrawListLoadsEveryPieceAndMixesSizes) {
    engine::Assets assets(SKERRY_TEST_ASSETS);
    std::string error;
    auto list = assets.Load<DrawList>("Pieces/DrawList", error);
    ASSERT_TRUE(list) << error;
    ASSERT_FALSE(list->Draws.empty());
    // Names and Draws run in parallel; the loop uses one index for both.
    ASSERT_EQ(list->Draws.size(), list->Names.size());
    std::set<size_t> sizes;
    for (size_t i = 0; i < list->Draws.size(); ++i) {
        const auto& [a, b] = list->Names[i];
        // Loaded through the same Assets object as the list, whose cache hands back the same
        // templates. That is why the prefabs can be compared directly instead of by content.
        auto pa = assets.Load<PieceTemplate>("Pieces/" + a), pb = assets.Load<PieceTemplate>("Pieces/" + b);
        ASSERT_TRUE(pa && pb) << a << " " << b;
        EXPECT_EQ(list->Draws[i].PieceA, pa->Template) << i;
        EXPECT_EQ(list->Draws[i].PieceB, pb->Template) << i;
        sizes.insert(LandOf(*pa).size());
        sizes.insert(LandOf(*pb).size());
    }
    // Exactly these sizes: one, two and three cells all turn up, and the larger pieces that the
    // format allows do not.
    EXPECT_EQ(sizes, (std::set<size_t>{1, 2, 3}));
}

TEST(PieceTemplateTest, BrokenDrawListsNameTheFileTheEntryAndTheReason) {
    skerry_test::TempDir dir;
    fs::path root = dir.Path() / "assets";
    CopyRealPieces(root);
    // One above the highest price, so this piece exists but is refused. A draw that names it must
    // pass on the piece's own message.
    Write(root / "Pieces" / "Costly.json",
          PieceText(R"(["...", ".#.", "..."])", k_CentreSpawns, R"(, "price": 1000)"));
    // A good entry to put ahead of a bad one, so the index in the message is tested too: after two
    // of these the bad entry is draws[2].
    const std::string ok = R"({"A": "Single", "B": "PairH"})";
    struct Case {
        std::string text, field, reason;
    };
    // A draw names a piece by its bare file name: a slash, an extension or a step up to another
    // folder is refused before it is looked up as a piece. For a piece that is missing or broken,
    // the message gives the entry in the list first and then, in brackets, the piece's full path
    // and what is wrong with it.
    const Case cases[] = {
        {"[1,", ":1:4", "not valid JSON"},
        {R"(["Single"])", "(file)", "JSON object"},
        {"{}", "draws", "missing"},
        {R"({"draws": []})", "draws", "at least one"},
        {R"({"draws": {"A": "Single", "B": "Single"}})", "draws", "at least one"},
        {R"({"draws": [)" + ok + R"(], "shuffle": true})", "shuffle", "unknown field"},
        {R"({"draws": [)" + ok + R"(, "Single"]})", "draws[1]", "must be an object"},
        {R"({"draws": [{"A": "Single"}]})", "draws[0].B", "missing"},
        {R"({"draws": [{"B": "Single"}]})", "draws[0].A", "missing"},
        {R"({"draws": [{"A": "Single", "B": "Single", "C": "Single"}]})", "draws[0].C", "unknown field"},
        {R"({"draws": [{"A": "Single", "B": 3}]})", "draws[0].B", "name of a piece"},
        {R"({"draws": [{"A": "", "B": "Single"}]})", "draws[0].A", "name of a piece"},
        {R"({"draws": [)" + ok + R"(, {"A": "Pieces/Single", "B": "Single"}]})", "draws[1].A", "not a path"},
        {R"({"draws": [{"A": "Single", "B": "Single.json"}]})", "draws[0].B", "not a path"},
        {R"({"draws": [{"A": "Single", "B": "../Map/Map"}]})", "draws[0].B", "not a path"},
        {R"({"draws": [)" + ok + ", " + ok + R"(, {"A": "Single", "B": "Foo"}]})", "draws[2].B",
         "piece \"Foo\" cannot be used (" + (root / "Pieces" / "Foo.json").string() + ": file not found)"},
        {R"({"draws": [{"A": "Costly", "B": "Single"}]})", "draws[0].A",
         "piece \"Costly\" cannot be used (" + (root / "Pieces" / "Costly.json").string() + ": price: "},
    };
    // The loader reports the full path on disk, while FromJson in the tests above reports the name
    // it was handed.
    const std::string file = (root / "Pieces" / "DrawList.json").string();
    for (const Case& c : cases) {
        Write(file, c.text);
        engine::Assets assets(root);  // a fresh cache per case: the list is read again
        std::string error;
        EXPECT_EQ(assets.Load<DrawList>("Pieces/DrawList", error), nullptr) << c.text;
        EXPECT_EQ(error.rfind(MessageStart(file, c.field), 0), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    // A good list in the same folder must load, so the refusals above are not due to the copied
    // pieces.
    Write(file, R"({"draws": [)" + ok + R"(, {"A": "CornerUpRight", "B": "Single"}]})");
    engine::Assets assets(root);
    std::string error;
    auto list = assets.Load<DrawList>("Pieces/DrawList", error);
    ASSERT_TRUE(list) << error;
    using Names = std::vector<std::pair<std::string, std::string>>;
    // The names keep the order of the file, and A stays apart from B; the prefabs below are
    // matched to them by position.
    EXPECT_EQ(list->Names, (Names{{"Single", "PairH"}, {"CornerUpRight", "Single"}}));
    EXPECT_EQ(list->Draws[1].PieceA->Name, "Piece_CornerUpRight");
    EXPECT_EQ(list->Draws[1].PieceB->Name, "Piece_Single");
}

// Runs a real engine on a temporary assets folder, so a test can write its own piece file and look
// at the object built from it.
class PiecePrefabTest : public ::testing::Test {
protected:
    void SetUp() override {
        _root = _dir.Path() / "assets";
        fs::create_directories(_root / "Pieces");
        // The cells and the badge draw from the game's real art.
        skerry_test::ShareAssets(fs::path(SKERRY_TEST_ASSETS) / "Atlas", _root / "Atlas");
        // Assets and settings both go to the temporary folder. The art is shared into it before
        // the engine is made.
        engine::Engine::Options o;
        o.AssetsRoot = _root;
        o.SettingsDirectory = _dir.Path() / "config";
        _engine = std::make_unique<engine::Engine>(o);
        _engine->RegisterScene("S", [](engine::Engine&) {});
        _engine->LoadScene("S");
    }
    // Ends the engine while the folder it reads from still exists.
    void TearDown() override { _engine.reset(); }

    // Declared first and so destroyed last, after the engine and the path that depend on it.
    skerry_test::TempDir _dir;
    fs::path _root;
    std::unique_ptr<engine::Engine> _engine;
};

TEST_F(PiecePrefabTest, BuildsCellsSpawnPointsPriceAndBadge) {
    // Three cells: the centre, the one to its right and the one above that. The point [1.3, 1.2]
    // lies in the upper right cell, which reaches from 0.5 to 1.5 both ways, and [-0.4, 0.1] in
    // the centre.
    Write(_root / "Pieces" / "Hook.json",
          PieceText(R"(["..#", ".##", "..."])", "[[0, 0], [1, 0], [1, 1], [1.3, 1.2], [-0.4, 0.1]]",
                    R"(, "price": 7)"));
    std::string error;
    auto t = _engine->GetAssets().Load<PieceTemplate>("Pieces/Hook", error);
    ASSERT_TRUE(t) << error;
    engine::SceneObject& root = _engine->Instantiate(*t->Template);
    EXPECT_EQ(root.Name(), "Piece_Hook");

    auto* piece = root.GetComponent<skerry::Piece>();
    auto* holder = root.GetComponent<Grid3x3Reference>();
    ASSERT_TRUE(piece && holder);
    // The reference must lead to the holder on this clone, not to one left behind in the template.
    EXPECT_EQ(piece->Tiles.Get(), holder);
    EXPECT_EQ(piece->Price, 7);

    // Row, column of the frame -> the cell's offset from the centre, x right and y (world z) up.
    const std::map<std::pair<int, int>, engine::Vec2i> land = {
        {{0, 2}, {1, 1}}, {{1, 1}, {0, 0}}, {{1, 2}, {1, 0}}};
    // All nine places of the frame are visited, so a cell built where the file has a dot is caught
    // as well as a missing one.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            Tile* tile = holder->GetAt(r, c);
            auto it = land.find({r, c});
            if (it == land.end()) {
                EXPECT_EQ(tile, nullptr) << r << "," << c;
                continue;
            }
            ASSERT_NE(tile, nullptr) << r << "," << c;
            engine::Vec2i at = it->second;
            EXPECT_EQ(tile->Coordinates, at) << r << "," << c;
            EXPECT_EQ(tile->Type, TileType::land);
            EXPECT_EQ(tile->Contents, TileContents::empty);
            engine::SceneObject& o = tile->Object();
            EXPECT_EQ(o.Parent(), &root);
            EXPECT_EQ(o.Name(), "Cell_" + std::to_string(r) + "_" + std::to_string(c));
            // Offsets turn into positions one to one, with the cell's y as z: (1, 1) stands at (1,
            // 0, 1) below the root.
            EXPECT_EQ(o.LocalPosition(),
                      (engine::Vec3{static_cast<float>(at.X), 0, static_cast<float>(at.Y)}));
            EXPECT_FALSE(tile->BackRenderer->Enabled());
            EXPECT_TRUE(tile->IslandRenderer);
            auto* target = o.GetComponent<engine::PointerTarget>();
            ASSERT_NE(target, nullptr);
            EXPECT_EQ(target->Area, engine::PointerTarget::Shape::Box);
            // Cells are one unit apart, so boxes of 1 by 1 meet at their edges and leave no gap
            // between neighbours.
            EXPECT_EQ(target->Size, (engine::Vec2{1, 1}));
            EXPECT_EQ(target->SortOrder, 30);
        }

    ASSERT_EQ(piece->SpawnPositions.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        engine::SceneObject* s = piece->SpawnPositions[i].Get();
        ASSERT_NE(s, nullptr);
        // Numbered from 0 in the order of the file, so Spawn3 is the fourth point.
        EXPECT_EQ(s->Name(), "Spawn" + std::to_string(i));
        EXPECT_EQ(s->Parent(), &root);
        EXPECT_EQ(s->LocalPosition(), t->SpawnPositions[i]) << i;
    }
    // Checked against the number written in the file, since the loop compares the object with the
    // parsed template and would not notice an error they share.
    EXPECT_EQ(piece->SpawnPositions[3]->LocalPosition(), (engine::Vec3{1.3f, 0, 1.2f}));

    engine::SceneObject* x2 = piece->x2Text.Get();
    ASSERT_NE(x2, nullptr);
    EXPECT_EQ(x2->Parent(), &root);
    auto* badge = x2->GetComponent<engine::SpriteRenderer>();
    ASSERT_NE(badge, nullptr);
    ASSERT_TRUE(badge->GetSprite());
    EXPECT_EQ(badge->GetSprite(), Atlas::GetSprite("UI", "x2_badge"));
    // If the lookup by name fell back to the null sprite, both sides of the check above would
    // agree; this rules that out.
    EXPECT_NE(badge->GetSprite(), Atlas::_nullSprite.Get());
    EXPECT_EQ(badge->SortOrder, 40);

    // Each clone is a piece of its own.
    engine::SceneObject& other = _engine->Instantiate(*t->Template);
    // Two clones that shared their cells would change together, so the centre tiles must be
    // different objects.
    EXPECT_NE(other.GetComponent<Grid3x3Reference>()->GetAt(1, 1), holder->GetAt(1, 1));
}

}  // namespace
