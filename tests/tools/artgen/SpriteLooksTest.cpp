// The pictures themselves: colours, fit, joins and placement that the game relies on.
#include "AtlasFiles.h"
#include "PieceNaming.h"

#include <gtest/gtest.h>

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

TEST_F(SpriteLooks, IslandCellsAreOneTileCentredOnTheirPivot) {
  ASSERT_FALSE(s_islands->Sprites.empty());
  for (const auto& [name, s] : s_islands->Sprites) {
    EXPECT_EQ(s.W, s.Ppu) << name;
    EXPECT_EQ(s.H, s.Ppu) << name;
    EXPECT_DOUBLE_EQ(s.PivotX, 0.5) << name;
    EXPECT_DOUBLE_EQ(s.PivotY, 0.5) << name;
    EXPECT_EQ(s_islands->SpritePixel(s, s.W / 2, s.H / 2)[3], 255) << name << " has a hole";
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
        for (const Side side : {Side{0, 1, "top"}, Side{0, -1, "bottom"}, Side{-1, 0, "left"},
                                Side{1, 0, "right"}}) {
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
            EXPECT_EQ(solid, 0) << piece.Label << ": " << name << " runs into the "
                                << side.Label << " edge, which faces the sea";
        }
      }
    }
  }
}

// Tiles are shown stretched to 1.2 tiles tall, so a cell overlaps the cell above it by 0.1
// tile on each side of their border; both sprites must show the same land there or the join
// shows a step (the lower one is drawn on top, and its picture is what remains).
TEST_F(SpriteLooks, StackedCellsShowTheSameLandWhereTheyOverlap) {
  constexpr double k_Stretch = 1.2;
  for (const PieceLayout& piece : AllPieceLayouts()) {
    if (piece.Label == "L(elbow 0,1 corner -1,1)") continue;  // see PieceCellsJoinIntoOneIsland
    for (const std::string& stage : Stages()) {
      for (const PieceCell& low : piece.Cells) {
        for (const PieceCell& up : piece.Cells) {
          if (up.X != low.X || up.Y != low.Y + 1) continue;
          const SpriteEntry& a = s_islands->Sprites.at(up.Prefix + stage + up.Suffix);
          const SpriteEntry& b = s_islands->Sprites.at(low.Prefix + stage + low.Suffix);
          const double rowsPerTile = a.H / k_Stretch;  // sprite rows per tile once stretched
          const double skirt = (a.H - rowsPerTile) / 2;
          int same = 0, total = 0;
          // Offsets from the border within the overlap, in tiles (positive is downwards).
          for (double t = -0.09; t <= 0.09; t += 0.01) {
            const int ra = static_cast<int>(skirt + (1 + t) * rowsPerTile);
            const int rb = static_cast<int>(skirt + t * rowsPerTile);
            for (int x = 0; x < a.W; ++x) {
              const std::uint8_t* p = s_islands->SpritePixel(a, x, ra);
              const std::uint8_t* q = s_islands->SpritePixel(b, x, rb);
              bool close = true;
              for (int ch = 0; ch < 4; ++ch) close &= std::abs(int(p[ch]) - int(q[ch])) <= 40;
              same += close;
              ++total;
            }
          }
          EXPECT_GE(same, total * 98 / 100)
              << piece.Label << stage << ": " << up.Prefix << up.Suffix << " over "
              << low.Prefix << low.Suffix << " disagree in " << total - same << " of " << total;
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
  for (const char* kind : {"PlayerMelee1", "PlayerMelee2", "PlayerRange1", "PlayerRange2",
                           "EnemyMelee1", "EnemyMelee2", "EnemyRange1", "EnemyRange2",
                           "EnemyBoss"}) {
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
