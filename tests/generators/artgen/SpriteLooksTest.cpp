// The pictures themselves: colours, fit, joins and placement that the game relies on.
#include "AtlasFiles.h"
#include "PieceNaming.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace artgen_test {
namespace {

class SpriteLooks : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_islands = new LoadedAtlas(LoadAtlas(AtlasDir(), "Islands"));
        s_game = new LoadedAtlas(LoadAtlas(AtlasDir(), "Game"));
        s_troops = new LoadedAtlas(LoadAtlas(AtlasDir(), "Troops"));
    }
    static void TearDownTestSuite() {
        delete s_islands;
        delete s_game;
        delete s_troops;
    }
    static LoadedAtlas* s_islands;
    static LoadedAtlas* s_game;
    static LoadedAtlas* s_troops;
};

LoadedAtlas* SpriteLooks::s_islands = nullptr;
LoadedAtlas* SpriteLooks::s_game = nullptr;
LoadedAtlas* SpriteLooks::s_troops = nullptr;

TEST_F(SpriteLooks, SeaTilesAreThePaletteBackgroundAtTheirEdges) {
    // BackgroundColor (0.3333333, 0.8588236, 1) is 85, 219, 255; the whole border must be
    // exactly that so any mix of sea tiles joins without a seam.
    for (const char* name : {"sea_00", "sea_01", "sea_02"}) {
        auto it = s_game->Sprites.find(name);
        ASSERT_NE(it, s_game->Sprites.end()) << name;
        const SpriteEntry& s = it->second;
        int wrong = 0;
        for (int i = 0; i < s.W; ++i) {
            for (int y : {0, s.H - 1}) {
                const std::uint8_t* p = s_game->SpritePixel(s, i, y);
                wrong += !(p[0] == 85 && p[1] == 219 && p[2] == 255 && p[3] == 255);
            }
            for (int x : {0, s.W - 1}) {
                const std::uint8_t* p = s_game->SpritePixel(s, x, i);
                wrong += !(p[0] == 85 && p[1] == 219 && p[2] == 255 && p[3] == 255);
            }
        }
        EXPECT_EQ(wrong, 0) << name;
    }
}

// Where a sprite's tile square lies in its image, from the pivot (the tile's centre), in rows
// and columns of the image, top-left origin; the square is one world unit on each side.
struct TileSquare {
    double Left, Right, Top, Bottom;
};
TileSquare TileSquareOf(const SpriteEntry& s) {
    const double cx = s.PivotX * s.W, cy = (1 - s.PivotY) * s.H;
    return {cx - s.Ppu / 2.0, cx + s.Ppu / 2.0, cy - s.Ppu / 2.0, cy + s.Ppu / 2.0};
}

// The renderer ignores an object's y scale, so island cells show at their sprites' own size:
// each sprite is its tile plus a tenth of a tile above and below. The front face hangs into the
// lower skirt, and the skirts are where stacked cells overlap.
TEST_F(SpriteLooks, IslandCellsAreTheirTileWithATenthAboveAndBelow) {
    ASSERT_FALSE(s_islands->Sprites.empty());
    for (const auto& [name, s] : s_islands->Sprites) {
        const TileSquare t = TileSquareOf(s);
        EXPECT_DOUBLE_EQ(t.Left, 0) << name;
        EXPECT_DOUBLE_EQ(t.Right, s.W) << name;
        // Whole pixels, so the square's edges fall between rows.
        EXPECT_DOUBLE_EQ(t.Top, std::round(t.Top)) << name;
        EXPECT_NEAR(t.Top / s.Ppu, 0.1, 0.5 / s.Ppu) << name;
        EXPECT_NEAR((s.H - t.Bottom) / s.Ppu, 0.1, 0.5 / s.Ppu) << name;
        EXPECT_EQ(s_islands->SpritePixel(s, s.W / 2, s.H / 2)[3], 255) << name << " has a hole";
    }
}

// Opaque extent of a sprite, in its own rows and columns.
struct Extent {
    int Left, Right, Top, Bottom;  // inclusive; Left > Right when nothing is opaque
};
Extent OpaqueExtent(const LoadedAtlas& a, const SpriteEntry& s, int minAlpha) {
    Extent e{s.W, -1, s.H, -1};
    for (int y = 0; y < s.H; ++y)
        for (int x = 0; x < s.W; ++x)
            if (a.SpritePixel(s, x, y)[3] >= minAlpha) {
                e.Left = std::min(e.Left, x);
                e.Right = std::max(e.Right, x);
                e.Top = std::min(e.Top, y);
                e.Bottom = std::max(e.Bottom, y);
            }
    return e;
}

// A lone island fills its tile square on screen, nearly to the water's edge on every side, with
// its front face hanging below the square but not off the sprite. Art squeezed to be
// stretched back on screen would come out short.
TEST_F(SpriteLooks, LoneIslandFillsItsTileAtScaleOne) {
    for (const std::string& stage : Stages()) {
        const std::string name = "1x1" + stage;
        auto it = s_islands->Sprites.find(name);
        ASSERT_NE(it, s_islands->Sprites.end()) << name;
        const SpriteEntry& s = it->second;
        const TileSquare t = TileSquareOf(s);
        const Extent e = OpaqueExtent(*s_islands, s, 255);
        ASSERT_LE(e.Left, e.Right) << name;
        const double margin = 0.05 * s.Ppu;  // the line of water at a closed edge
        EXPECT_GE(e.Left, t.Left) << name;
        EXPECT_LE(e.Left, t.Left + margin) << name;
        EXPECT_LE(e.Right + 1, t.Right) << name;
        EXPECT_GE(e.Right + 1, t.Right - margin) << name;
        EXPECT_GE(e.Top, t.Top) << name;
        EXPECT_LE(e.Top, t.Top + margin) << name;
        EXPECT_GT(e.Bottom + 1, t.Bottom) << name << ": no face below the tile";
        EXPECT_LT(e.Bottom, s.H - 1) << name << ": the face runs off the sprite";
    }
}

// The layers under an island are drawn at scale 1 as well: the back is exactly the tile, and
// the shadow is as tall as it is wide, under the tile and reaching a little below it.
TEST_F(SpriteLooks, TileLayersUnderTheIslandFitTheTileAtScaleOne) {
    {
        auto it = s_game->Sprites.find("tile_back");
        ASSERT_NE(it, s_game->Sprites.end());
        const SpriteEntry& s = it->second;
        const TileSquare t = TileSquareOf(s);
        EXPECT_DOUBLE_EQ(t.Left, 0);
        EXPECT_DOUBLE_EQ(t.Top, 0);
        EXPECT_DOUBLE_EQ(t.Right, s.W);
        EXPECT_DOUBLE_EQ(t.Bottom, s.H);
        const Extent e = OpaqueExtent(*s_game, s, 255);
        EXPECT_EQ(e.Left, 0);
        EXPECT_EQ(e.Top, 0);
        EXPECT_EQ(e.Right, s.W - 1);
        EXPECT_EQ(e.Bottom, s.H - 1);
    }
    {
        auto it = s_game->Sprites.find("island_shadow");
        ASSERT_NE(it, s_game->Sprites.end());
        const SpriteEntry& s = it->second;
        const TileSquare t = TileSquareOf(s);
        const Extent e = OpaqueExtent(*s_game, s, 16);
        ASSERT_LE(e.Left, e.Right);
        const int w = e.Right - e.Left + 1, h = e.Bottom - e.Top + 1;
        EXPECT_NEAR(h, w, 2) << "shadow drawn for a stretch";
        EXPECT_GE(w, 0.9 * s.Ppu);
        EXPECT_LE(w, 1.3 * s.Ppu);
        EXPECT_GT((e.Top + e.Bottom) / 2.0, (t.Top + t.Bottom) / 2.0) << "shadow not below the tile";
        EXPECT_GT(e.Bottom + 1, t.Bottom);
    }
}

// Cells of one piece must read as one island: land runs solid across every edge two cells
// share, and stops short of every edge that faces the sea.
TEST_F(SpriteLooks, PieceCellsJoinIntoOneIsland) {
    ASSERT_FALSE(s_islands->Sprites.empty());
    for (const PieceLayout& piece : AllPieceLayouts()) {
        // With its centre in the lower-right cell, an L4 piece numbers its two ends the other way
        // round from the usual layout (centre upper-left); one drawing cannot serve both, and the
        // art follows the usual layout, so piece templates use that one.
        if (piece.Label == "L(elbow 0,1 corner -1,1)") continue;
        for (const std::string& stage : Stages()) {
            for (const PieceCell& c : piece.Cells) {
                const std::string name = c.Prefix + stage + c.Suffix;
                auto it = s_islands->Sprites.find(name);
                ASSERT_NE(it, s_islands->Sprites.end()) << name;
                const SpriteEntry& s = it->second;
                struct Side {
                    int Dx, Dy;  // towards the neighbour, Y up
                    const char* Label;
                };
                for (const Side side :
                     {Side{0, 1, "top"}, Side{0, -1, "bottom"}, Side{-1, 0, "left"}, Side{1, 0, "right"}}) {
                    bool shared = false;
                    for (const PieceCell& o : piece.Cells)
                        shared |= o.X == c.X + side.Dx && o.Y == c.Y + side.Dy;
                    int solid = 0, checked = 0;
                    const int len = side.Dx == 0 ? s.W : s.H;
                    for (int i = len / 5; i < len - len / 5; ++i) {
                        int x = side.Dx == 0 ? i : (side.Dx < 0 ? 0 : s.W - 1);
                        int y = side.Dy == 0 ? i : (side.Dy > 0 ? 0 : s.H - 1);
                        solid += s_islands->SpritePixel(s, x, y)[3] == 255;
                        ++checked;
                    }
                    if (shared)
                        EXPECT_EQ(solid, checked) << piece.Label << ": " << name << " is open to the sea on "
                                                  << side.Label << " where it meets its neighbour";
                    else
                        EXPECT_EQ(solid, 0) << piece.Label << ": " << name << " runs into the " << side.Label
                                            << " edge, which faces the sea";
                }
            }
        }
    }
}

// A cell's sprite reaches past its tile, so it overlaps the cell above it around their border;
// both sprites must show the same land there or the join shows a step (the lower one is drawn
// on top, and its picture is what remains). Rows are matched through the pivots, which stand
// on the tile centres one unit apart.
TEST_F(SpriteLooks, StackedCellsShowTheSameLandWhereTheyOverlap) {
    for (const PieceLayout& piece : AllPieceLayouts()) {
        if (piece.Label == "L(elbow 0,1 corner -1,1)") continue;  // see PieceCellsJoinIntoOneIsland
        for (const std::string& stage : Stages()) {
            for (const PieceCell& low : piece.Cells) {
                for (const PieceCell& up : piece.Cells) {
                    if (up.X != low.X || up.Y != low.Y + 1) continue;
                    const SpriteEntry& a = s_islands->Sprites.at(up.Prefix + stage + up.Suffix);
                    const SpriteEntry& b = s_islands->Sprites.at(low.Prefix + stage + low.Suffix);
                    ASSERT_EQ(a.Ppu, b.Ppu);
                    ASSERT_EQ(a.W, b.W);
                    // Row of the lower sprite showing what row ra of the upper one shows.
                    const double shift = (1 - b.PivotY) * b.H - (1 - a.PivotY) * a.H - a.Ppu;
                    ASSERT_DOUBLE_EQ(shift, std::round(shift)) << "cells do not meet on whole rows";
                    const int first = std::max(0, static_cast<int>(-shift));
                    const int last = std::min(a.H, b.H - static_cast<int>(shift));  // exclusive
                    ASSERT_GT(last - first, a.Ppu / 20) << up.Prefix << up.Suffix << ": no overlap";
                    int same = 0, total = 0;
                    for (int ra = first; ra < last; ++ra) {
                        for (int x = 0; x < a.W; ++x) {
                            const std::uint8_t* p = s_islands->SpritePixel(a, x, ra);
                            const std::uint8_t* q =
                                s_islands->SpritePixel(b, x, ra + static_cast<int>(shift));
                            same += std::equal(p, p + 4, q);
                            ++total;
                        }
                    }
                    EXPECT_EQ(same, total)
                        << piece.Label << stage << ": " << up.Prefix << up.Suffix << " over " << low.Prefix
                        << low.Suffix << " disagree in " << total - same << " of " << total;
                }
            }
        }
    }
}

TEST_F(SpriteLooks, TroopsStandOnTheirPivot) {
    ASSERT_FALSE(s_troops->Sprites.empty());
    for (const auto& [name, s] : s_troops->Sprites) {
        const int px = static_cast<int>(s.PivotX * s.W), py = static_cast<int>((1 - s.PivotY) * s.H);
        // Feet and their shadow are at the pivot.
        int near = 0;
        for (int y = std::max(0, py - 4); y <= std::min(s.H - 1, py + 4); ++y)
            for (int x = std::max(0, px - 4); x <= std::min(s.W - 1, px + 4); ++x)
                near += s_troops->SpritePixel(s, x, y)[3] >= 40;
        EXPECT_GT(near, 0) << name << ": nothing under the pivot";
        if (name.find("_die_") != std::string::npos) continue;
        // Standing up, the figure rises well above its feet: more than half a tile.
        int top = py;
        for (int y = 0; y < py && top == py; ++y)
            for (int x = 0; x < s.W; ++x)
                if (s_troops->SpritePixel(s, x, y)[3] >= 128) {
                    top = y;
                    break;
                }
        EXPECT_GT(double(py - top) / s.Ppu, 0.5) << name;
    }
}

TEST_F(SpriteLooks, TroopsFaceLeftWhenStriking) {
    // Unmirrored art faces -x: in the blow of an attack the weapon, shield or bow reach out on
    // the left of the feet, so more of the picture lies left of the pivot than right of it.
    for (const char* kind : {"PlayerMelee1", "PlayerMelee2", "PlayerRange1", "PlayerRange2", "EnemyMelee1",
                             "EnemyMelee2", "EnemyRange1", "EnemyRange2", "EnemyBoss"}) {
        auto it = s_troops->Sprites.find(std::string(kind) + "_attack_1");
        ASSERT_NE(it, s_troops->Sprites.end()) << kind;
        const SpriteEntry& s = it->second;
        const int px = static_cast<int>(s.PivotX * s.W);
        long left = 0, right = 0;
        for (int y = 0; y < s.H; ++y)
            for (int x = 0; x < s.W; ++x) {
                if (s_troops->SpritePixel(s, x, y)[3] < 128) continue;
                (x < px ? left : right) += std::abs(x - px);
            }
        EXPECT_GT(left, right) << kind;
    }
}

TEST(NullSprite, IsAMagentaAndBlackChecker) {
    const LoadedAtlas a = LoadAtlas(AtlasDir(), "nullSpriteRelease");
    auto it = a.Sprites.find("nullSpriteRelease");
    ASSERT_NE(it, a.Sprites.end());
    const SpriteEntry& s = it->second;
    int magenta = 0, black = 0;
    for (int y = 0; y < s.H; ++y)
        for (int x = 0; x < s.W; ++x) {
            const std::uint8_t* p = a.SpritePixel(s, x, y);
            EXPECT_EQ(p[3], 255);
            magenta += p[0] == 255 && p[1] == 0 && p[2] == 255;
            black += p[0] == 0 && p[1] == 0 && p[2] == 0;
        }
    EXPECT_GT(magenta, s.W * s.H / 4);
    EXPECT_GT(black, s.W * s.H / 4);
}

}  // namespace
}  // namespace artgen_test
