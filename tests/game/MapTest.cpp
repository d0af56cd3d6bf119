// The map grid: inside test, world to tile coordinates, start-up and its completion, fitting pieces
// and where a placement sends the squad.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "game/Grid3x3Reference.h"
#include "game/Map.h"
#include "managers/AgentManager.h"
#include "support/EngineFixture.h"
#include "support/SeaMap.h"

using namespace engine;
using skerry::Map;
using skerry::Tile;
using skerry_test::EngineFixture;

namespace {

class MapTest : public EngineFixture {
protected:
    // A map with every cell a bare tile (no visuals) and a ship.
    Map& MakeMap(Vec3 at = {}) {
        SceneObject& root = E().CreateObject("Map");
        root.SetPosition(at);
        auto& map = root.AddComponent<Map>();
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 6; ++x) {
                SceneObject& o = root.CreateChild("Tile");
                o.SetLocalPosition({-2.5f + x, 0, -2.8f + y});
                auto& t = o.AddComponent<Tile>();
                t.Coordinates = {x, y};
            }
        map.Ship = &root.CreateChild("Ship").AddComponent<skerry::Ship>();
        return map;
    }
};

TEST_F(MapTest, InsideMapCoversExactlyTheGrid) {
    Map& map = MakeMap();
    const std::pair<Vec2i, bool> cases[] = {{{0, 0}, true},  {{5, 8}, true},   {{6, 0}, false},
                                            {{0, 9}, false}, {{-1, 3}, false}, {{3, -1}, false}};
    for (auto [c, inside] : cases) EXPECT_EQ(map.IsInsideMap(c), inside) << c.X << "," << c.Y;
}

TEST_F(MapTest, WorldToTileCoordsUsesTheBiasedLattice) {
    Map& map = MakeMap();
    struct Case {
        Vec3 world;
        Vec2i tile;
    };
    const Case cases[] = {
        {{-2.5f, 0, -2.8f}, {0, 0}},  {{-2.5f, 7, -2.8f}, {0, 0}},  // height is ignored
        {{0.24f, 0, -2.8f}, {2, 0}},  {{0.26f, 0, -2.8f}, {3, 0}},  // dx 2.74 and 2.76
        {{-2.6f, 0, -2.8f}, {-1, 0}},                               // just left of column 0's reference point
        {{-2.5f, 0, -1.8f}, {0, 1}},  {{-3.2f, 0, -3.5f}, {-1, -1}},
        {{-3.3f, 0, -2.8f}, {-2, 0}}, {{2.5f, 0, 5.2f}, {5, 8}},
    };
    for (const Case& c : cases) {
        Vec2i got = map.WorldToTileCoords(c.world);
        EXPECT_EQ(got, c.tile) << c.world.x << "," << c.world.z << " -> " << got.X << "," << got.Y;
    }
    // Only the map's position counts, not its rotation or scale.
    map.Object().SetPosition({1, 0, 1});
    map.Object().SetLocalScale({2, 2, 2});
    map.Object().SetLocalRotation(Quat::Euler({0, 45, 0}));
    EXPECT_EQ(map.WorldToTileCoords({-1.5f, 0, -1.8f}), (Vec2i{0, 0}));
}

TEST_F(MapTest, InitFillsTheGridSkipsInactiveTilesAndCompletesOnceAfterThreeSeconds) {
    Map& map = MakeMap();
    Tile* inactive = map.Object().Child(7)->GetComponent<Tile>();  // coordinates (1, 1)
    inactive->Object().SetActive(false);
    inactive->Unlocked = true;
    int completions = 0;
    map.Init([&] { ++completions; });
    EXPECT_EQ(map.TileAt({0, 0}), map.Object().Child(0)->GetComponent<Tile>());
    EXPECT_EQ(map.TileAt({1, 1}), nullptr);
    EXPECT_TRUE(inactive->Unlocked);  // never set up
    StepSeconds(2.9);
    EXPECT_EQ(completions, 0);
    StepSeconds(0.2);
    EXPECT_EQ(completions, 1);
    StepSeconds(5);
    EXPECT_EQ(completions, 1);
}

TEST(Grid3x3ReferenceTest, GetAtIsRowMajor) {
    skerry_test::TempDir dir;
    Engine::Options o;
    o.AssetsRoot = dir.Path();
    o.SettingsDirectory = dir.Path();
    Engine e(o);
    e.RegisterScene("S", [](Engine&) {});
    e.LoadScene("S");
    SceneObject& piece = e.CreateObject("Piece");
    auto& grid = piece.AddComponent<skerry::Grid3x3Reference>();
    std::vector<Tile*> tiles;
    for (int i = 0; i < 9; ++i) {
        tiles.push_back(&piece.CreateChild("T").AddComponent<Tile>());
        grid.references[static_cast<size_t>(i)] = tiles.back();
    }
    EXPECT_EQ(grid.GetAt(0, 0), tiles[0]);
    EXPECT_EQ(grid.GetAt(1, 1), tiles[4]);
    EXPECT_EQ(grid.GetAt(2, 2), tiles[8]);
    grid.references[4].Reset();
    EXPECT_EQ(grid.GetAt(1, 1), nullptr);
}

}  // namespace

namespace {

class MapFitTest : public skerry_test::SeaMapTest {};

TEST_F(MapFitTest, APieceFitsAnywhereEvenWhereItsCentreLiesOffTheMap) {
    // Every cell hidden but the corner (5, 0), beside one cell of land; a one-cell piece whose cell sits
    // above its centre fits there only with the centre on (5, -1), outside the map.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 6; ++x)
            if (_map->TileAt({x, y})->Type == skerry::TileType::empty) Set(x, y, skerry::TileType::hidden);
    Set(4, 0, skerry::TileType::land);
    Set(5, 0, skerry::TileType::empty);
    skerry::Piece& piece = Single();
    ASSERT_EQ(piece.Cells().size(), 1u);
    EXPECT_TRUE(_map->FitsAnywhere(piece));
    piece.Cells()[0]->Coordinates = {0, 1};
    EXPECT_TRUE(_map->FitsAnywhere(piece));
    // No sea left: it fits nowhere.
    Set(5, 0, skerry::TileType::hidden);
    EXPECT_FALSE(_map->FitsAnywhere(piece));
}

class MapPlacementTest : public skerry_test::SeaMapTest {};

// Each placed cell sends the squad on to itself, in the piece's array order (top row first, left to
// right): the troops end up heading for the last of them. The start land is (2, 0) to (3, 1).
TEST_F(MapPlacementTest, ThePlayersTroopsHeadForThePiecesLastCell) {
    struct Case {
        const char* piece;
        Vec2i at;
        Vec2i first, last;
    };
    const Case cases[] = {
        {"Pieces/PairH", {4, 1}, {4, 1}, {5, 1}},
        {"Pieces/PairV", {2, 2}, {2, 3}, {2, 2}},
        {"Pieces/CornerDownLeft", {2, 3}, {2, 3}, {2, 2}},  // the centre first, then the row below it
        {"Pieces/CornerUpRight", {4, 1}, {4, 2}, {4, 1}},   // the top row first, the centre last
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.piece);
        TearDown();
        SetUp();
        auto& agents = *skerry::AgentManager::s_Instance;
        ASSERT_EQ(agents.AgentsPlayer.size(), 2u);
        skerry::Piece& piece = LoadPiece(c.piece);
        const std::vector<Tile*> cells = piece.Cells();
        ASSERT_GE(cells.size(), 2u);
        EXPECT_EQ(Vec2i(c.at.X + cells.front()->Coordinates.X, c.at.Y + cells.front()->Coordinates.Y),
                  c.first);
        EXPECT_EQ(Vec2i(c.at.X + cells.back()->Coordinates.X, c.at.Y + cells.back()->Coordinates.Y), c.last);
        ASSERT_TRUE(_map->AddPiece(c.at, piece));
        const Vec3 last = _map->TileAt(c.last)->Object().Position();
        for (auto& ref : agents.AgentsPlayer) {
            EXPECT_EQ(ref->_destination.x, last.x);
            EXPECT_EQ(ref->_destination.z, last.z);
            EXPECT_FALSE(ref->MovingToShip());
        }
        // Once the new land is on the mesh (0.3 s after the drop) the walk itself aims there.
        for (int frame = 0; frame < 12; ++frame) _engine->Frame();
        for (auto& ref : agents.AgentsPlayer) {
            const Vec3 d = ref->Destination() - last;
            EXPECT_LT(std::hypot(d.x, d.z), 0.05f);
        }
    }
}

}  // namespace

namespace {

using skerry::TileType;
using Cell = std::pair<int, int>;

class MapRevealPreviewTest : public skerry_test::SeaMapTest {
protected:
    std::vector<TileType> Kinds() const {
        std::vector<TileType> out;
        for (int x = 0; x < 6; ++x)
            for (int y = 0; y < 9; ++y) out.push_back(_map->TileAt({x, y})->Type);
        return out;
    }
    std::vector<Cell> RevealEvents() const {
        std::vector<Cell> out;
        for (const auto& e : _engine->GetReport().Events())
            if (e["kind"] == "reveal") out.emplace_back(e["x"].get<int>(), e["y"].get<int>());
        return out;
    }
};

// The preview of a drop is the drop's own reveal flood run over a copy of the tile kinds: it names the
// tiles the drop then reveals, in the same order, and leaves the map as it was. The islands are the
// groups of hidden tiles those tiles belong to. The starting land is (2..3, 0..1).
TEST_F(MapRevealPreviewTest, APreviewNamesWhatTheDropThenRevealsAndCountsItsIslands) {
    struct Case {
        const char* name;
        std::vector<Cell> hidden;
        std::vector<Cell> land;  // laid before, beside the placement
        const char* piece;
        Vec2i at;
        std::vector<Cell> revealed;  // in order
        int islands;
    };
    const Case cases[] = {
        {"nothing hidden nearby", {{5, 5}}, {}, "Pieces/Single", {1, 0}, {}, 0},
        {"a one-tile island", {{0, 0}}, {}, "Pieces/Single", {1, 0}, {{0, 0}}, 1},
        {"a two-tile island in one go", {{0, 0}, {0, 1}}, {}, "Pieces/Single", {1, 0}, {{0, 0}, {0, 1}}, 1},
        {"an island on either side", {{0, 1}, {1, 2}}, {}, "Pieces/Single", {1, 1}, {{0, 1}, {1, 2}}, 2},
        // The top cell first, as the drop lays them.
        {"a pair beside three islands",
         {{1, 3}, {2, 2}, {1, 0}},
         {},
         "Pieces/PairV",
         {1, 1},
         {{1, 3}, {2, 2}, {1, 0}},
         3},
        {"both cells of a pair beside one island",
         {{0, 1}, {0, 2}},
         {},
         "Pieces/PairV",
         {1, 1},
         {{0, 2}, {0, 1}},
         1},
        {"an L island, depth first",
         {{2, 2}, {3, 2}, {3, 3}},
         {{1, 1}},
         "Pieces/Single",
         {1, 2},
         {{2, 2}, {3, 2}, {3, 3}},
         1},
        {"a chain round a corner",
         {{0, 2}, {0, 3}, {0, 4}, {1, 4}, {2, 4}},
         {{1, 1}},
         "Pieces/Single",
         {0, 1},
         {{0, 2}, {0, 3}, {0, 4}, {1, 4}, {2, 4}},
         1},
        // Revealing the tile below ends the look at that column: the top stays hidden, one island.
        {"a vertical island from its side",
         {{0, 3}, {0, 4}, {0, 5}},
         {{1, 3}},
         "Pieces/Single",
         {1, 4},
         {{0, 4}, {0, 3}},
         1},
        {"no fit, no reveal", {{0, 0}}, {}, "Pieces/Single", {0, 1}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        for (auto [x, y] : c.hidden) Set(x, y, TileType::hidden);
        for (auto [x, y] : c.land) Set(x, y, TileType::land);
        skerry::Piece& piece = LoadPiece(c.piece);
        const std::vector<TileType> before = Kinds();
        skerry::Map::RevealPreview preview = _map->PreviewReveal(c.at, piece);
        std::vector<Cell> named;
        for (Vec2i t : preview.Tiles) named.emplace_back(t.X, t.Y);
        EXPECT_EQ(named, c.revealed);
        EXPECT_EQ(preview.Islands, c.islands);
        EXPECT_EQ(Kinds(), before) << "the preview changed the map";
        // The ghost counts the same islands.
        _map->CanAddPiece(c.at, piece);
        EXPECT_EQ(_map->GhostReveals(), c.islands);
        _map->AddPiece(c.at, piece);
        EXPECT_EQ(RevealEvents(), c.revealed);
    }
}

TEST_F(MapRevealPreviewTest, RevealsAnywhereOnlyWhereAPieceFitsBesideAnIsland) {
    const std::pair<std::vector<Cell>, bool> cases[] = {
        {{}, false},
        {{{0, 0}}, true},
        // Hidden where no cell beside land can touch it.
        {{{5, 8}}, false},
        {{{5, 8}, {1, 2}}, true},
    };
    for (const auto& [hidden, reveals] : cases) {
        TearDown();
        SetUp();
        for (auto [x, y] : hidden) Set(x, y, TileType::hidden);
        skerry::Piece& single = Single();
        EXPECT_EQ(_map->RevealsAnywhere(single), reveals) << hidden.size() << " hidden";
        EXPECT_TRUE(_map->FitsAnywhere(single));
    }
}

}  // namespace
