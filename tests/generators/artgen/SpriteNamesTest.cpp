// Every sprite name the game builds or the scenes reference exists in its atlas.
#include "AtlasFiles.h"
#include "PieceNaming.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

namespace artgen_test {
namespace {

// Looks up the expected sprite names in the loaded atlases, so a renamed or dropped picture is
// reported by name. The names come from piece layouts joined with each stage, from number ranges
// for props and troop frames, and from plain lists for the rest. Prop numbers are padded to two
// digits, 7 giving 07. The island lookup leans on the piece naming rule, so a separate test pins
// that rule to fixed examples. Extra sprites pass unnoticed except in the troop and null sprite
// atlases, whose sizes are checked too.
std::string TwoDigits(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

// Results are compared by index, so NamePiece must return the cells in the order given, not in the
// order of their numbers: in the L1 case the first cell gets L1_2.
TEST(SpriteNames, PieceNamingMatchesTheKnownExamples) {
    // Anchors the naming rule used below to cases worked out by hand.
    struct Case {
        std::vector<PieceCell> Cells;
        std::vector<std::string> Names;  // in array order
    };
    const Case cases[] = {
        {{{0, 0}, {-1, 0}}, {"2x1_0", "2x1_1"}},  // other cell left: left _0, centre _1
        {{{0, 0}, {0, 1}}, {"1x2_0", "1x2_1"}},   // other cell above: upper _0
        {{{0, 0}, {1, 0}, {1, 1}}, {"L1_2", "L1_0", "L1_1"}},
        {{{0, 0}, {-1, 0}, {-1, -1}}, {"L2_1", "L2_2", "L2_0"}},
        {{{0, 0}, {0, -1}, {1, -1}}, {"L3_2", "L3_1", "L3_0"}},
        {{{0, 0}, {1, 0}, {1, -1}}, {"L4_0", "L4_1", "L4_2"}},
    };
    for (const Case& c : cases) {
        const std::vector<PieceCell> named = NamePiece(c.Cells);
        ASSERT_EQ(named.size(), c.Names.size());
        // Prefix and suffix are joined directly here; in a real sprite name the stage stands
        // between them.
        for (size_t i = 0; i < named.size(); ++i) EXPECT_EQ(named[i].Prefix + named[i].Suffix, c.Names[i]);
    }
}

TEST(SpriteNames, IslandsHoldEveryNameAPieceCanAskFor) {
    const LoadedAtlas islands = LoadAtlas(AtlasDir(), "Islands");
    std::set<std::string> wanted = {"1x1_01"};  // the tile authoring action's fixed name
    for (const PieceLayout& p : AllPieceLayouts())
        for (const PieceCell& c : p.Cells)
            for (const std::string& stage : Stages()) wanted.insert(c.Prefix + stage + c.Suffix);
    // That is 1 + 2 + 2 + 4 * 3 = 17 parts, times two stages. The set folds repeats, so the fixed
    // 1x1_01 must coincide with a built name, or the count would be 35.
    EXPECT_EQ(wanted.size(), 34u);  // 1x1, 2x1, 1x2 and L1..L4 parts, in both stages
    for (const std::string& name : wanted)
        EXPECT_TRUE(islands.Sprites.count(name)) << "missing island sprite " << name;
}

TEST(SpriteNames, PropsHoldEveryDecorationTheTilesDraw) {
    // The prop draws of the tile: name prefix and the range of numbers drawn for it.
    struct Draw {
        std::string Prefix;
        int Lo, Hi;  // inclusive
    };
    // Ranges sharing a prefix adjoin, so together they ask for boss2_prop_00 to 06, boss_prop_00
    // to 07 and prop_00 to 10, 26 sprites in all.
    const Draw draws[] = {{"boss2_prop_", 2, 6}, {"boss2_prop_", 0, 1}, {"boss_prop_", 0, 6},
                          {"boss_prop_", 7, 7},  {"prop_", 0, 8},       {"prop_", 9, 10}};
    const LoadedAtlas props = LoadAtlas(AtlasDir(), "Props");
    for (const Draw& d : draws)
        for (int n = d.Lo; n <= d.Hi; ++n)
            EXPECT_TRUE(props.Sprites.count(d.Prefix + TwoDigits(n))) << d.Prefix << TwoDigits(n);
}

TEST(SpriteNames, EveryTroopKindHasEveryAnimation) {
    const std::vector<std::string> kinds = {"PlayerMelee1", "PlayerMelee2", "PlayerRange1",
                                            "PlayerRange2", "EnemyMelee1",  "EnemyMelee2",
                                            "EnemyRange1",  "EnemyRange2",  "EnemyBoss"};
    struct Animation {
        std::string Name;
        int Frames;  // exactly this many, numbered from 0
    };
    const Animation animations[] = {{"idle", 2}, {"walk", 4}, {"attack", 3}, {"hit", 1}, {"die", 3}};
    const LoadedAtlas troops = LoadAtlas(AtlasDir(), "Troops");
    size_t expected = 0;
    for (const std::string& kind : kinds) {
        // -1 means not known yet; the kind's first frame, idle_0, sets the density that its other
        // frames must match.
        int ppu = -1;
        for (const Animation& a : animations) {
            for (int i = 0; i < a.Frames; ++i) {
                const std::string name = kind + "_" + a.Name + "_" + std::to_string(i);
                auto it = troops.Sprites.find(name);
                // Has to be an ASSERT: the lines below read through the iterator, which must not
                // be the end.
                ASSERT_NE(it, troops.Sprites.end()) << "missing frame " << name;
                // One kind, one density: frames of an animation must not change size on screen.
                if (ppu < 0) ppu = it->second.Ppu;
                EXPECT_EQ(it->second.Ppu, ppu) << name;
            }
            // Numbering starts at 0, so the frame count is itself the first number too many:
            // attack owns 0 to 2, and attack_3 must be absent.
            EXPECT_FALSE(troops.Sprites.count(kind + "_" + a.Name + "_" + std::to_string(a.Frames)))
                << kind << " has more " << a.Name << " frames than the scheme says";
            expected += a.Frames;
        }
    }
    // Nine kinds of 13 frames make 117. Each of those names was found above, so an equal size
    // rules out strays that the previous check misses, such as an attack_4 without an attack_3.
    EXPECT_EQ(troops.Sprites.size(), expected) << "frames outside the naming scheme";
}

TEST(SpriteNames, GameAndInterfaceSpritesExist) {
    const std::map<std::string, std::vector<std::string>> wanted = {
        {"Game", {"sea_00",       "sea_01",         "sea_02",         "wave_00",       "wave_01",
                  "wave_02",      "tile_back",      "island_shadow",  "fog",           "skull",
                  "chest_closed", "chest_open",     "boss_marker",    "ship",          "dock",
                  "coin",         "arrow",          "magic_bolt",     "trail",         "troop_shadow",
                  "particle_dot", "particle_spark", "particle_smoke", "particle_ring", "particle_star"}},
        {"UI",
         {"panel", "button", "button_blue", "button_sky", "heading_victory", "heading_defeat", "fight_banner",
          "hand", "coin_icon", "coin_counter", "shop_slot", "price_tag", "x2_badge"}},
        {"Boot", {"backdrop", "logo", "loading_bar_back", "loading_bar_fill", "loading_bar_frame"}},
        {"nullSpriteRelease", {"nullSpriteRelease"}},
    };
    for (const auto& [atlas, names] : wanted) {
        const LoadedAtlas a = LoadAtlas(AtlasDir(), atlas);
        for (const std::string& n : names) EXPECT_TRUE(a.Sprites.count(n)) << atlas << "/" << n;
    }
    // A lookup by name would let a second sprite through, so the size is checked as well.
    EXPECT_EQ(LoadAtlas(AtlasDir(), "nullSpriteRelease").Sprites.size(), 1u);
}

}  // namespace
}  // namespace artgen_test
