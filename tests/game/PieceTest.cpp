// Land pieces: shape names, dragging from the shop, the placement test and its ghost, and dropping.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "game/Grid3x3Reference.h"
#include "game/Map.h"
#include "game/MapTemplate.h"
#include "game/Piece.h"
#include "game/PieceTemplate.h"
#include "game/Tile.h"
#include "managers/AgentManager.h"
#include "managers/GameManager.h"
#include "support/EngineFixture.h"
#include "support/GameEngine.h"
#include "ui/GhostWarning.h"

using namespace engine;
using skerry::GameManager;
using skerry::Piece;
using skerry::Tile;
using skerry::TileContents;
using skerry::TileType;

namespace {

// Used both in failure messages and as the text that tests compare, so changing the format breaks
// expected strings such as "(1,0) dark".
std::string Str(Vec2i c) {
    std::ostringstream out;
    out << "(" << c.X << "," << c.Y << ")";
    return out.str();
}
// "_n", the end number of an island sprite's name.
std::string End(int n) {
    std::ostringstream out;
    out << "_" << n;
    return out.str();
}
// Default stream formatting keeps six significant digits, so a colour compared as text ignores
// smaller float differences: 0.9f prints as 0.9.
std::string Str(Rgba c) {
    std::ostringstream out;
    out << "(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
    return out.str();
}

// A piece of the given cells (offsets from the centre, y up), made the way a piece prefab is: a Piece,
// its 3 × 3 holder and one standard tile per cell.
Piece& BuildPiece(Engine& e, const std::vector<Vec2i>& cells, Vec3 at = {}) {
    // The caller must run a frame before reading sprite names. Nothing here sets them, and no
    // price or drop handlers are set either.
    SceneObject& root = e.CreateObject("Piece");
    root.SetPosition(at);
    auto& piece = root.AddComponent<Piece>();
    auto& holder = root.AddComponent<skerry::Grid3x3Reference>();
    piece.Tiles = &holder;
    for (Vec2i c : cells) {
        SceneObject& o = root.CreateChild("Cell");
        o.SetLocalPosition({static_cast<float>(c.X), 0, static_cast<float>(c.Y)});
        Tile& t = Tile::BuildTemplate(o);
        t.Coordinates = c;
        t.BackRenderer->SetEnabled(false);
        // The holder is filled row by row from the top left: (-1,1) goes to index 0, the centre to
        // (1-0)*3+0+1 = 4 and (1,-1) to 8. Offsets must stay within -1..1 on both axes, or the
        // index hits a wrong slot or runs past the nine.
        holder.references[static_cast<size_t>((1 - c.Y) * 3 + c.X + 1)] = &t;
    }
    return piece;
}

// Looks a cell up by its offset from the centre, not by its place in the holder. Returns null when
// the piece has no such cell, so callers that aren't sure must check.
Tile* CellAt(const Piece& p, Vec2i c) {
    for (Tile* t : p.Cells())
        if (t->Coordinates == c) return t;
    return nullptr;
}

// ---- shape names

class PieceNamingTest : public ::testing::Test {
protected:
    void SetUp() override {
        _engine = skerry_test::MakeGameEngine(_dir.Path(), 11, false);
        _engine->RegisterScene("S", [](Engine&) {});
        _engine->LoadScene("S");
    }
    void TearDown() override { _engine.reset(); }
    // Builds the piece and runs its first frame.
    Piece& Make(const std::vector<Vec2i>& cells) {
        Piece& p = BuildPiece(*_engine, cells);
        _engine->Frame();
        return p;
    }
    // The cell's island sprite is `prefix_00suffix` from the islands atlas, drawn over the rows below it,
    // with no shadow.
    static void ExpectIsland(const Piece& p, Vec2i c, const std::string& prefix, const std::string& suffix,
                             const std::string& shape) {
        Tile* t = CellAt(p, c);
        ASSERT_NE(t, nullptr) << shape << " " << Str(c);
        EXPECT_EQ(t->SpriteNamePrefix, prefix) << shape << " " << Str(c);
        EXPECT_EQ(t->SpriteNameSuffix, suffix) << shape << " " << Str(c);
        SpriteRenderer* island = t->IslandRenderer.Get();
        ASSERT_TRUE(island && island->GetSprite()) << shape << " " << Str(c);
        EXPECT_EQ(island->GetSprite()->Name(), prefix + "_00" + suffix) << shape << " " << Str(c);
        EXPECT_TRUE(island->Object().ActiveSelf()) << shape << " " << Str(c);
        EXPECT_EQ(island->SortOrder, 30 - c.Y) << shape << " " << Str(c);
        EXPECT_FALSE(t->Shadow->Object().ActiveSelf()) << shape << " " << Str(c);
    }

    // Declared before the engine so that it is destroyed after it: the engine is built on this
    // directory's path.
    skerry_test::TempDir _dir;
    std::unique_ptr<Engine> _engine;
};

TEST_F(PieceNamingTest, TwoCellPiecesNameBothHalvesOfTheirPair) {
    // The suffix follows the cell's place in the pair, not which cell is the centre: left is _0
    // and right _1, top is _0 and bottom _1. With the other cell at (-1,0) the centre is the right
    // half, so it expects _1.
    struct Case {
        Vec2i other;
        std::string prefix, centre, end;
    };
    const Case cases[] = {
        {{1, 0}, "2x1", "_0", "_1"},
        {{-1, 0}, "2x1", "_1", "_0"},
        {{0, 1}, "1x2", "_1", "_0"},
        {{0, -1}, "1x2", "_0", "_1"},
    };
    for (const Case& c : cases) {
        std::string shape = "pair with " + Str(c.other);
        Piece& p = Make({{0, 0}, c.other});
        ExpectIsland(p, {0, 0}, c.prefix, c.centre, shape);
        ExpectIsland(p, c.other, c.prefix, c.end, shape);
    }
}

TEST_F(PieceNamingTest, ThreeCellLsNameTheirCornerAndEachEnd) {
    // The centre cell is one tip of the L, the elbow its bend and the corner the other tip. Each L
    // number appears twice because the same outline can be reached from either tip:
    // (0,0),(1,0),(1,1) and (0,0),(0,-1),(-1,-1) are both L1, with the tips' numbers 0 and 2
    // swapped. The elbow is _1 in every row.
    struct Case {
        Vec2i elbow, corner;
        int l;
        int centreEnd, elbowEnd, cornerEnd;
    };
    const Case cases[] = {
        {{1, 0}, {1, 1}, 1, 0, 1, 2},    {{1, 0}, {1, -1}, 4, 0, 1, 2},   {{-1, 0}, {-1, 1}, 3, 0, 1, 2},
        {{-1, 0}, {-1, -1}, 2, 2, 1, 0}, {{0, 1}, {1, 1}, 2, 0, 1, 2},    {{0, 1}, {-1, 1}, 4, 0, 1, 2},
        {{0, -1}, {1, -1}, 3, 2, 1, 0},  {{0, -1}, {-1, -1}, 1, 2, 1, 0},
    };
    for (const Case& c : cases) {
        std::string shape = "L " + Str(c.elbow) + " " + Str(c.corner);
        Piece& p = Make({{0, 0}, c.elbow, c.corner});
        std::string prefix = End(c.l);
        // End(4) gives "_4"; overwriting the underscore turns it into the prefix "L4".
        prefix[0] = 'L';
        ExpectIsland(p, {0, 0}, prefix, End(c.centreEnd), shape);
        ExpectIsland(p, c.elbow, prefix, End(c.elbowEnd), shape);
        ExpectIsland(p, c.corner, prefix, End(c.cornerEnd), shape);
    }
}

TEST_F(PieceNamingTest, OneCellAndFourOrMoreAreSingleIslands) {
    const std::vector<std::vector<Vec2i>> shapes = {
        {{0, 0}},
        {{0, 0}, {1, 0}, {0, 1}, {1, 1}},
        {{-1, 1}, {0, 1}, {1, 1}, {-1, 0}, {0, 0}, {1, 0}, {-1, -1}, {0, -1}, {1, -1}},
    };
    for (const auto& cells : shapes) {
        Piece& p = Make(cells);
        // Checked first so that a cell dropped by the piece is reported as a wrong count and not
        // as a missing sprite.
        ASSERT_EQ(p.Cells().size(), cells.size());
        for (Vec2i c : cells) ExpectIsland(p, c, "1x1", "", std::to_string(cells.size()) + " cells");
    }
}

TEST_F(PieceNamingTest, EveryShopPieceFileGetsRealIslandArt) {
    int checked = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(SKERRY_TEST_ASSETS) / "Pieces")) {
        std::string name = entry.path().stem().string();
        // The draw list lives in the same folder but is not a piece, so loading it as a template
        // would fail the test.
        if (entry.path().extension() != ".json" || name == "DrawList") continue;
        std::string error;
        auto t = _engine->GetAssets().Load<skerry::PieceTemplate>("Pieces/" + name, error);
        ASSERT_TRUE(t && t->Template) << error;
        // Goes through the real template and not BuildPiece, so the cells and names come from the
        // shipped files.
        Piece* p = _engine->Instantiate(*t->Template).GetComponent<Piece>();
        ASSERT_NE(p, nullptr) << name;
        _engine->Frame();
        for (Tile* cell : p->Cells()) {
            const auto& sprite = cell->IslandRenderer->GetSprite();
            ASSERT_TRUE(sprite) << name;
            // A name the atlas lacks would come back as the fallback sprite.
            EXPECT_EQ(sprite->Name(), cell->IslandSpriteName("_00")) << name << " " << Str(cell->Coordinates);
        }
        ++checked;
    }
    // Guards against an empty or wrongly located folder, where the loop would check nothing and
    // the test would still pass.
    EXPECT_GE(checked, 3);
}

// ---- on the first map

class PiecePlacementTest : public ::testing::Test {
protected:
    void SetUp() override {
        _engine = skerry_test::MakeGameEngine(_dir.Path(), 5);
        _input = std::make_unique<Input>(*_engine);
        for (int i = 0; i < 300 && GameManager::s_GameState != skerry::GameState::Explore; ++i)
            _engine->Frame();
        ASSERT_EQ(GameManager::s_GameState, skerry::GameState::Explore);
        ASSERT_TRUE(GameManager::s_Instance && GameManager::s_Instance->Map);
        // These tests play in the lower rows of the first map, laid out here whatever its islands are
        // (they move as the map is balanced): land in the middle of the two bottom rows, hidden
        // one-cell islands in rows 1, 2 and 3, sea elsewhere.
        const char* rows[] = {"..##..", "h.##..", ".....h", "h.....", "......"};
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x) {
                char want = rows[y][x];
                Tile* tile = M().TileAt({x, y});
                ASSERT_TRUE(tile);
                if (want == '#') {
                    ASSERT_EQ(tile->Type, TileType::land)
                        << "the starting land moved from " << Str(Vec2i{x, y});
                    continue;
                }
                tile->Type = want == 'h' ? TileType::hidden : TileType::empty;
                tile->Contents = want == 'h' ? TileContents::enemies : TileContents::empty;
                tile->Difficulty = 0;
            }
        M().RefreshMap();
        // A shop of single cells whatever the draw list says: slot A a spawn piece, slot B a clone piece.
        std::string error;
        auto single = _engine->GetAssets().Load<skerry::PieceTemplate>("Pieces/Single", error);
        ASSERT_TRUE(single) << error;
        ASSERT_EQ(std::count(single->Cells.begin(), single->Cells.end(), true), 1);
        GM()._draws = {{single->Template, single->Template}};
        GM()._drawIndex = 0;
        GM().Draw();
        Step();
        for (char slot : {'A', 'B'}) Slot(slot).Price = 5;
    }
    void TearDown() override {
        _input.reset();
        _engine.reset();
    }

    skerry::Map& M() { return *GameManager::s_Instance->Map; }
    GameManager& GM() { return *GameManager::s_Instance; }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) _engine->Frame();
    }
    // The piece in the shop's slot A (spawn) or B (clone).
    Piece& Slot(char slot) {
        SceneObject* parent = slot == 'A' ? GM().ShopPieceAParent.Get() : GM().ShopPieceBParent.Get();
        Piece* found = nullptr;
        for (int i = 0; parent && i < parent->ChildCount() && !found; ++i)
            if (!parent->Child(i)->IsDestroyPending()) found = parent->Child(i)->GetComponent<Piece>();
        // Thrown rather than asserted: the caller holds a reference; the test reports it as a failure.
        if (!found) throw std::runtime_error(std::string("no piece in slot ") + slot);
        return *found;
    }
    static Vec2 ScreenAt(Vec3 world) { return GameManager::s_MainCamera->WorldToScreen(world); }
    // A tile's middle in the world, also for coordinates off the grid.
    Vec3 TileWorld(Vec2i c) { return M().Object().Position() + skerry::TileCenter(c); }
    // Where a finger over `tile` is. Not the tile's exact middle: column and row 0 begin at their
    // middles, so a hair below the middle of the bottom row is already off the map.
    static constexpr Vec3 k_FingerInTile{0.3f, 0, 0.3f};
    // Adds the finger offset, so the result differs from passing TileWorld(tile) to the other
    // overload, which gives the exact middle.
    Vec2 ScreenAt(Vec2i tile) { return ScreenAt(TileWorld(tile) + k_FingerInTile); }

    // One pointer event, then the frame that handles it.
    void Pointer(Input::Phase phase, Vec2 at) {
        // The event is only queued here, and a test that looked before the frame ran would see the
        // state from before it.
        _input->Queue(phase, at);
        Step();
    }
    // Presses on the piece's centre cell and moves the finger over `tile`, then waits for the piece to
    // finish growing.
    void PickUpAndHoldOver(Piece& p, Vec2i tile) {
        // The press must land on the piece before the move, since the move is what turns it into a
        // drag. When the piece refuses to be picked up, the same calls run and leave it in its
        // slot, which the purse test relies on.
        Pointer(Input::Phase::Down, ScreenAt(p.Object().Position()));
        Pointer(Input::Phase::Move, ScreenAt(tile));
        Step(10);
    }

    // The tiles painted as ghost, "(x,y) dark" (fits, reveals an island), "(x,y) amber" (fits, reveals
    // none) or "(x,y) red" (does not fit), in grid order.
    std::string Ghost() {
        std::string out;
        for (int y = 0; y < skerry::Map::k_mapSizeY; ++y)
            for (int x = 0; x < skerry::Map::k_mapSizeX; ++x) {
                Tile* t = M().TileAt({x, y});
                SpriteRenderer* back = t ? t->BackRenderer.Get() : nullptr;
                // Land's back layer is opaque, a hidden island's almost clear.
                if (!back || !back->Enabled() || back->Color.a == 1 || back->Color.a == 0.05f) continue;
                std::string kind = back->Color == Rgba{0, 0, 0, 0.4f}           ? "dark"
                                   : back->Color == Rgba{1, 0.78f, 0.1f, 0.75f} ? "amber"
                                   : back->Color == Rgba{1, 0, 0, 0.4f}         ? "red"
                                                                                : Str(back->Color);
                if (!out.empty()) out += ' ';
                out.append(Str(Vec2i{x, y})).append(" ").append(kind);
            }
        return out;
    }
    // The tint every cell of the piece shares, or "mixed".
    static std::string Tint(const Piece& p) {
        std::string first;
        for (Tile* t : p.Cells()) {
            std::string c = Str(t->IslandRenderer->Color);
            if (first.empty()) first = c;
            if (c != first) return "mixed";
        }
        return first;
    }
    static void ExpectNear(Vec3 got, Vec3 want, float tolerance, const std::string& what) {
        EXPECT_NEAR(got.x, want.x, tolerance) << what;
        EXPECT_NEAR(got.y, want.y, tolerance) << what;
        EXPECT_NEAR(got.z, want.z, tolerance) << what;
    }
    TileType TypeAt(Vec2i c) { return M().TileAt(c)->Type; }

    skerry_test::TempDir _dir;
    std::unique_ptr<Engine> _engine;
    std::unique_ptr<Input> _input;
};

const std::string k_White = Str(Rgba{1, 1, 1, 1});
const std::string k_CloneBlue = Str(Rgba{0.9f, 0.9f, 1, 1});
const std::string k_NoFitRed = Str(Rgba{1, 0.2f, 0.2f, 1});
const std::string k_NoRevealAmber = Str(Rgba{1, 0.78f, 0.2f, 1});

TEST_F(PiecePlacementTest, ThePurseMustHoldThePriceToPickAPieceUp) {
    Piece& p = Slot('B');
    Vec3 slot = p.Object().Position();
    // One coin short of the price of 5 that SetUp gives both slots.
    GameManager::s_Player->SoftCoins = 4;
    PickUpAndHoldOver(p, {1, 0});
    EXPECT_FALSE(p._dragging);
    ExpectNear(p.Object().LocalScale(), {0.8f, 0.8f, 0.8f}, 1e-6f, "does not grow");
    ExpectNear(p.Object().Position(), slot, 1e-6f, "does not move");
    EXPECT_EQ(Ghost(), "");
    Pointer(Input::Phase::Up, ScreenAt(Vec2i{1, 0}));
    EXPECT_EQ(TypeAt({1, 0}), TileType::empty);
    EXPECT_EQ(GameManager::s_Player->SoftCoins, 4);

    // Exactly the price is enough, and the drop then leaves 5 - 5 = 0 coins.
    GameManager::s_Player->SoftCoins = 5;
    PickUpAndHoldOver(p, {1, 0});
    EXPECT_TRUE(p._dragging);
    ExpectNear(p.Object().LocalScale(), {1.2f, 1.2f, 1.2f}, 1e-5f, "grows");
    Pointer(Input::Phase::Up, ScreenAt(Vec2i{1, 0}));
    EXPECT_EQ(TypeAt({1, 0}), TileType::land);
    EXPECT_EQ(GameManager::s_Player->SoftCoins, 0);
}

TEST_F(PiecePlacementTest, GhostIsRedAwayFromLandAmberWhereItWouldRevealNothingAndDarkWhereItWould) {
    struct Case {
        Vec2i over;
        const char* ghost;
        const std::string& tint;
        bool fits;
        int reveals;
        bool warned;  // the line under the map
    };
    const Case cases[] = {
        {{0, 0}, "(0,0) red", k_NoFitRed, false, 0, false},       // sea, but no land beside it
        {{1, 0}, "(1,0) amber", k_NoRevealAmber, true, 0, true},  // beside the starting land only
        {{1, 1}, "(1,1) dark", k_White, true, 1, false},          // beside it and the island (0, 1)
        {{1, 0}, "(1,0) amber", k_NoRevealAmber, true, 0, true},  // and back
        {{0, 0}, "(0,0) red", k_NoFitRed, false, 0, false},
    };
    Piece& p = Slot('A');
    PickUpAndHoldOver(p, cases[0].over);
    for (const Case& c : cases) {
        Pointer(Input::Phase::Move, ScreenAt(c.over));
        EXPECT_EQ(Ghost(), c.ghost);
        EXPECT_EQ(Tint(p), c.tint) << c.ghost;
        EXPECT_EQ(M().GhostFits(), c.fits) << c.ghost;
        EXPECT_EQ(M().GhostReveals(), c.reveals) << c.ghost;
        EXPECT_EQ(skerry::GhostWarning::s_Instance->Shown(), c.warned) << c.ghost;
        EXPECT_EQ(_engine->StateSnapshot()["ghostReveals"], c.reveals) << c.ghost;
    }
    // Such a drop is still allowed: it lays the land and takes the price, and the line goes with it.
    Pointer(Input::Phase::Move, ScreenAt(Vec2i{1, 0}));
    Pointer(Input::Phase::Up, ScreenAt(Vec2i{1, 0}));
    EXPECT_EQ(TypeAt({1, 0}), TileType::land);
    EXPECT_FALSE(GM().ShopOpen());
    EXPECT_FALSE(skerry::GhostWarning::s_Instance->Shown());
}

TEST_F(PiecePlacementTest, DrawnOneTileAboveTheFingerButTestedAndPlacedUnderIt) {
    Piece& p = Slot('A');
    // Under the finger, (1, 1) has land beside it; (1, 2), where the piece is drawn, only touches it
    // corner to corner and would not fit.
    PickUpAndHoldOver(p, {1, 1});
    // The target moves with the finger at once, while the piece itself catches up over the
    // following frames. That is why its drawn position is checked after 30 more frames and with a
    // looser tolerance.
    ExpectNear(p._objectivePosition, TileWorld({1, 2}) + k_FingerInTile, 1e-4f, "objective");
    Step(30);
    ExpectNear(p.Object().Position(), TileWorld({1, 2}) + k_FingerInTile, 1e-3f, "drawn");
    EXPECT_EQ(Ghost(), "(1,1) dark");
    Pointer(Input::Phase::Up, ScreenAt(Vec2i{1, 1}));
    EXPECT_EQ(TypeAt({1, 1}), TileType::land);
    EXPECT_EQ(TypeAt({1, 2}), TileType::empty);
}

TEST_F(PiecePlacementTest, PlacingPaysRunsOnPlaceThenOnEntityEnterAndRemovesThePiece) {
    Piece& p = Slot('A');
    std::vector<std::string> calls;
    // The shop's own handler is kept and called from the wrapper, so the order is recorded without
    // losing what placing normally does.
    std::function<void()> spawn = p.OnPlace;
    ASSERT_TRUE(spawn);
    p.OnPlace = [&calls, spawn] {
        calls.push_back("place");
        spawn();
    };
    p.OnEntityEnter = [&calls] { calls.push_back("enter"); };
    // A Ref becomes null once its object is destroyed, so it can be asked after the piece is gone.
    // The plain reference p can't, and is last used right after the drop.
    Ref<SceneObject> piece = &p.Object();
    int coins = GameManager::s_Player->SoftCoins;

    PickUpAndHoldOver(p, {4, 1});
    EXPECT_TRUE(calls.empty());
    Pointer(Input::Phase::Up, ScreenAt(Vec2i{4, 1}));
    EXPECT_EQ(calls, (std::vector<std::string>{"place", "enter"}));
    EXPECT_EQ(GameManager::s_Player->SoftCoins, coins - p.Price);
    EXPECT_EQ(TypeAt({4, 1}), TileType::land);
    EXPECT_FALSE(GM().ShopOpen());
    // The piece is removed 0.05 s after the drop: one frame is about 0.033 s, two are about 0.067
    // s.
    Step();  // 1/30 s
    EXPECT_TRUE(piece.Get()) << "gone before 0.05 s";
    Step();  // 2/30 s
    EXPECT_FALSE(piece.Get());
    Step(8);
    EXPECT_NEAR(GM().ShopTransform->Position().z, -9.0f, 1e-4f);
    // The extra frames must not run either handler a second time.
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(PiecePlacementTest, TheTroopsOfASpawnPieceStandOnItsLandHoweverLongTheDrag) {
    // A person drags for a second or more: by then the piece is drawn a whole row above the finger,
    // grown, with its waiting troops on it. Short drags leave it halfway there.
    struct Case {
        const char* piece;
        Vec2i tile;
        int heldFrames;
    };
    const Case cases[] = {{"Single", {4, 1}, 2}, {"CornerDownLeft", {5, 1}, 45}, {"Single", {1, 0}, 90}};
    for (const Case& c : cases) {
        std::string what = std::string(c.piece) + " at " + Str(c.tile) + " after " +
                           std::to_string(c.heldFrames) + " frames";
        std::string error;
        auto piece =
            _engine->GetAssets().Load<skerry::PieceTemplate>(std::string("Pieces/") + c.piece, error);
        ASSERT_TRUE(piece) << error;
        GM()._draws = {{piece->Template, piece->Template}};
        GM()._drawIndex = 0;
        GM().Draw();
        Step();
        Piece& p = Slot('A');
        std::vector<Vec2i> cells;
        for (Tile* t : p.Cells()) cells.push_back({c.tile.X + t->Coordinates.X, c.tile.Y + t->Coordinates.Y});
        auto onLand = [&](Vec3 at) {
            return std::any_of(cells.begin(), cells.end(), [&](Vec2i cell) {
                Vec3 middle = TileWorld(cell);
                return std::abs(at.x - middle.x) <= 0.5f && std::abs(at.z - middle.z) <= 0.5f;
            });
        };
        std::vector<skerry::Agent*> waiting;
        for (auto& spot : p.SpawnPositions)
            for (skerry::Agent* a : spot->GetComponentsInChildren<skerry::Agent>()) waiting.push_back(a);
        ASSERT_EQ(waiting.size(), 5u) << what;

        Pointer(Input::Phase::Down, ScreenAt(p.Object().Position()));
        Pointer(Input::Phase::Move, ScreenAt(c.tile));
        Step(c.heldFrames);
        Pointer(Input::Phase::Up, ScreenAt(c.tile));
        ASSERT_EQ(TypeAt(c.tile), TileType::land) << what;
        for (skerry::Agent* a : waiting) EXPECT_TRUE(onLand(a->Object().Position())) << what;
        size_t squad = skerry::AgentManager::s_Instance->AgentsPlayer.size();
        Step(20);  // the five run together and become one troop 0.5 s after the drop
        auto& players = skerry::AgentManager::s_Instance->AgentsPlayer;
        ASSERT_EQ(players.size(), squad + 1) << what;
        EXPECT_TRUE(onLand(players.back()->Object().Position())) << what;
    }
}

TEST_F(PiecePlacementTest, AFailedDropGoesBackToTheSlotSmallWithNoGhost) {
    Piece& p = Slot('A');
    Vec3 slot = p.Object().Position();
    int coins = GameManager::s_Player->SoftCoins;
    PickUpAndHoldOver(p, {1, 1});
    ASSERT_EQ(Ghost(), "(1,1) dark");
    // Off the left edge of the grid.
    Vec2 outside = ScreenAt(TileWorld({0, 0}) - Vec3{1, 0, 0});
    Pointer(Input::Phase::Move, outside);
    EXPECT_EQ(Ghost(), "");
    Pointer(Input::Phase::Up, outside);
    EXPECT_FALSE(p._dragging);
    ExpectNear(p.Object().Position(), slot, 1e-6f, "back in the slot");
    Step(4);
    ExpectNear(p.Object().LocalScale(), {0.8f, 0.8f, 0.8f}, 1e-5f, "shop size");
    ExpectNear(p.Object().Position(), slot, 1e-6f, "stays in the slot");
    EXPECT_EQ(Tint(p), k_White);
    EXPECT_EQ(Ghost(), "");
    EXPECT_TRUE(M().checkedTiles.empty());
    EXPECT_EQ(GameManager::s_Player->SoftCoins, coins);
    EXPECT_TRUE(GM().ShopOpen());
}

TEST_F(PiecePlacementTest, ADropOnSeaAwayFromLandAlsoGoesBackAndClearsItsGhost) {
    Piece& p = Slot('A');
    Vec3 slot = p.Object().Position();
    PickUpAndHoldOver(p, {0, 0});
    ASSERT_EQ(Ghost(), "(0,0) red");
    // Here the finger is still on the grid when it lets go, so the drop itself has to clear the
    // ghost and the red tint; no move off the map has done it before.
    Pointer(Input::Phase::Up, ScreenAt(Vec2i{0, 0}));
    ExpectNear(p.Object().Position(), slot, 1e-6f, "back in the slot");
    EXPECT_EQ(Ghost(), "");
    EXPECT_EQ(Tint(p), k_White);
    EXPECT_EQ(TypeAt({0, 0}), TileType::empty);
}

TEST_F(PiecePlacementTest, CloneLandIsLightBlueInTheHandAndOnTheMap) {
    Piece& clone = Slot('B');
    ASSERT_TRUE(clone.IsClone());
    EXPECT_EQ(Tint(clone), k_CloneBlue);
    PickUpAndHoldOver(clone, {1, 1});
    EXPECT_EQ(Tint(clone), k_CloneBlue);
    Pointer(Input::Phase::Move, ScreenAt(Vec2i{1, 0}));
    EXPECT_EQ(Tint(clone), k_NoRevealAmber);
    Pointer(Input::Phase::Move, ScreenAt(Vec2i{0, 0}));
    EXPECT_EQ(Tint(clone), k_NoFitRed);
    Pointer(Input::Phase::Up, ScreenAt(Vec2i{0, 0}));  // a failed drop
    EXPECT_EQ(Tint(clone), k_CloneBlue);

    PickUpAndHoldOver(clone, {1, 0});
    Pointer(Input::Phase::Up, ScreenAt(Vec2i{1, 0}));
    ASSERT_EQ(TypeAt({1, 0}), TileType::land);
    Step(30);
    EXPECT_EQ(Str(M().TileAt({1, 0})->IslandRenderer->Color), k_CloneBlue);

    // The spawn piece's land, by contrast, is plain.
    GM().Draw();
    Step(10);
    ASSERT_TRUE(GM().ShopOpen());
    Piece& spawn = Slot('A');
    PickUpAndHoldOver(spawn, {1, 1});
    EXPECT_EQ(Tint(spawn), k_White);
    Pointer(Input::Phase::Up, ScreenAt(Vec2i{1, 1}));
    ASSERT_EQ(TypeAt({1, 1}), TileType::land);
    Step(30);
    EXPECT_EQ(Str(M().TileAt({1, 1})->IslandRenderer->Color), k_White);
    EXPECT_EQ(Str(M().TileAt({1, 0})->IslandRenderer->Color), k_CloneBlue);
}

TEST_F(PiecePlacementTest, CanAddPieceNeedsSeaInsideTheGridWithLandAtASide) {
    const std::vector<Vec2i> single = {{0, 0}};
    const std::vector<Vec2i> block = {{-1, 1}, {0, 1},   {1, 1},  {-1, 0}, {0, 0},
                                      {1, 0},  {-1, -1}, {0, -1}, {1, -1}};
    // The ghost's look: dark where the piece fits and its drop would reveal an island, amber where it
    // fits and would reveal none, red where it does not fit; none when a cell falls off the grid.
    struct Case {
        const char* what;
        std::vector<Vec2i> cells;
        Vec2i at;
        const char* look;
    };
    const Case cases[] = {
        {"sea beside the starting land", single, {1, 0}, "amber"},
        {"sea beside the starting land and an island", single, {1, 1}, "dark"},
        {"sea beside its top row", single, {3, 2}, "amber"},
        {"sea with no land beside it", single, {0, 0}, "red"},
        {"sea touching land only corner to corner", single, {1, 2}, "red"},
        {"sea beside a hidden island", single, {0, 2}, "red"},
        {"on land", single, {2, 0}, "red"},
        {"a block on sea beside land, one cell beside an island", block, {2, 3}, "dark"},
        {"a block with one corner on a hidden island", block, {1, 3}, "red"},
        {"a pair with its second cell off the right edge", {{0, 0}, {1, 0}}, {5, 0}, nullptr},
        {"a pair with its first cell off the left edge", {{-1, 0}, {0, 0}}, {0, 0}, nullptr},
        {"a pair along the bottom beside land", {{0, 0}, {1, 0}}, {4, 0}, "amber"},
        {"below the grid", single, {1, -1}, nullptr},
    };
    for (const Case& c : cases) {
        Piece& p = BuildPiece(*_engine, c.cells, {0, 0, -20});
        const bool fits = c.look && std::string(c.look) != "red";
        EXPECT_EQ(M().CanAddPiece(c.at, p), fits) << c.what;
        EXPECT_EQ(M().GhostFits(), fits) << c.what;
        std::string ghost;
        if (c.look) {
            std::vector<Vec2i> covered;
            for (Vec2i cell : c.cells) covered.push_back(c.at + cell);
            for (int y = 0; y < 9; ++y)
                for (int x = 0; x < 6; ++x)
                    if (std::find(covered.begin(), covered.end(), Vec2i{x, y}) != covered.end()) {
                        if (!ghost.empty()) ghost += ' ';
                        ghost.append(Str(Vec2i{x, y})).append(" ").append(c.look);
                    }
        }
        EXPECT_EQ(Ghost(), ghost) << c.what;
        p.Object().Destroy();
    }
    M().ClearGhosts();
    EXPECT_EQ(Ghost(), "");
}

TEST_F(PiecePlacementTest, LandBesideOnlyARevealedExitDoesNotCount) {
    // (5, 0) has sea on its other sides; (5, 1) stands for an island the player has uncovered.
    Piece& p = BuildPiece(*_engine, {{0, 0}}, {0, 0, -20});
    Tile* beside = M().TileAt({5, 1});
    ASSERT_EQ(beside->Type, TileType::empty);
    beside->Type = TileType::land;
    const std::pair<TileContents, bool> cases[] = {
        {TileContents::exit_r, false},
        {TileContents::exit_l, false},
        {TileContents::empty, true},
        {TileContents::reward, true},
    };
    for (auto [contents, fits] : cases) {
        beside->Contents = contents;
        EXPECT_EQ(M().CanAddPiece({5, 0}, p), fits) << skerry::ToString(contents);
        // Nothing is hidden near (5, 0): a fit there reveals nothing.
        EXPECT_EQ(Ghost(), std::string("(5,0) ") + (fits ? "amber" : "red")) << skerry::ToString(contents);
    }
}

TEST_F(PiecePlacementTest, AnEmptyPieceNeverFitsAndPaintsNothing) {
    Piece& one = BuildPiece(*_engine, {{0, 0}}, {0, 0, -20});
    ASSERT_TRUE(M().CanAddPiece({1, 0}, one));
    ASSERT_EQ(Ghost(), "(1,0) amber");
    Piece& empty = BuildPiece(*_engine, {}, {0, 0, -20});
    EXPECT_FALSE(M().CanAddPiece({1, 0}, empty));
    EXPECT_FALSE(M().GhostFits());
    EXPECT_EQ(Ghost(), "");
    EXPECT_TRUE(M().checkedTiles.empty());
    // Without even a holder.
    Piece& bare = _engine->CreateObject("Bare").AddComponent<Piece>();
    EXPECT_FALSE(M().CanAddPiece({1, 0}, bare));
    EXPECT_EQ(Ghost(), "");
    EXPECT_FALSE(M().AddPiece({1, 0}, empty));
    EXPECT_EQ(TypeAt({1, 0}), TileType::empty);
}

TEST_F(PiecePlacementTest, CentralPointIsTheMiddleOfTheCoveredTilesOneLower) {
    // The middle is that of the box around the tiles, not their average. The L at (1,1) covers
    // tile centres x = -1.5, -0.5 and -0.5: the box gives -1.0, the average would be about -0.83.
    // Its z runs from -1.8 to -0.8, so the middle is -1.3, and one lower is -2.3. With no cells
    // the middle counts as zero, leaving (0, 0, -1).
    struct Case {
        const char* what;
        std::vector<Vec2i> cells;
        Vec2i at;
        Vec3 point;
    };
    const Case cases[] = {
        {"one cell", {{0, 0}}, {1, 0}, {-1.5f, 0, -3.8f}},
        {"an L", {{0, 0}, {1, 0}, {1, 1}}, {1, 1}, {-1.0f, 0, -2.3f}},
        {"a pair upwards", {{0, 0}, {0, 1}}, {4, 7}, {1.5f, 0, 3.7f}},
        {"a block",
         {{-1, 1}, {0, 1}, {1, 1}, {-1, 0}, {0, 0}, {1, 0}, {-1, -1}, {0, -1}, {1, -1}},
         {2, 3},
         {-0.5f, 0, -0.8f}},
        {"no cells", {}, {3, 3}, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        Piece& p = BuildPiece(*_engine, c.cells, {0, 0, -20});
        ExpectNear(M().GetPieceCentralPoint(c.at, p), c.point, 1e-5f, c.what);
    }
}

TEST_F(PiecePlacementTest, HandlersCalledDirectlyPlaceAHandBuiltPieceUnderThePointer) {
    // The refused L (no file can hold it) still drags and places like any other piece.
    Piece& p = BuildPiece(*_engine, {{0, 0}, {0, 1}, {-1, 1}}, {0, 0, -5.5f});
    // As in Make, the first frame runs before the sprite names are used; they are compared after
    // the drop.
    Step();
    // The handlers get a hand-made event with no input queue and no frame in between, so the ghost
    // and the new land must be there as soon as each call returns.
    PointerEvent e;
    e.Position = ScreenAt(p.Object().Position());
    e.PressPosition = e.Position;
    p.OnBeginDrag(e);
    ASSERT_TRUE(p._dragging);
    e.Position = ScreenAt(Vec2i{4, 0});
    p.OnDrag(e);
    // (4, 0), (4, 1) and (3, 1): the last is the starting land.
    EXPECT_EQ(Ghost(), "(4,0) red (3,1) red (4,1) red");
    // One column to the right the piece covers (5,0), (5,1) and (4,1), all sea, and (4,1) touches
    // the land at (3,1).
    e.Position = ScreenAt(Vec2i{5, 0});
    p.OnDrag(e);
    EXPECT_EQ(Ghost(), "(5,0) dark (4,1) dark (5,1) dark");
    int coins = GameManager::s_Player->SoftCoins;
    p.OnEndDrag(e);
    for (Vec2i c : {Vec2i{5, 0}, Vec2i{5, 1}, Vec2i{4, 1}}) {
        EXPECT_EQ(TypeAt(c), TileType::land) << Str(c);
        // The map tile takes the cell's shop sprite names, at its map stage.
        Tile* cell = CellAt(p, c - Vec2i{5, 0});
        // Both sides get the same stage text, so only the prefix and suffix can make them differ.
        EXPECT_EQ(M().TileAt(c)->IslandSpriteName("_01"), cell->IslandSpriteName("_01")) << Str(c);
    }
    // The centre with an elbow at (0,1) and a corner at (-1,1) is the L4 row of the naming test.
    EXPECT_EQ(M().TileAt({4, 1})->SpriteNamePrefix, "L4");
    // BuildPiece sets no price, so the 5 taken here is the component's own default.
    EXPECT_EQ(GameManager::s_Player->SoftCoins, coins - 5);
}

}  // namespace
