// Tile set-up: skulls, chest, exit signpost, back layer, draw orders, walkability, props and fog.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "engine/Engine.h"
#include "game/Tile.h"
#include "support/EngineFixture.h"
#include "support/GameEngine.h"
#include "util/Atlas.h"

using namespace engine;
using skerry::Tile;
using skerry::TileContents;
using skerry::TileType;

namespace {

// Checks what a tile looks like and whether it can be walked on, by building one from the tile
// template, running its set-up and reading the renderers and child objects back. The fixture
// starts a game engine for each test and loads a bare scene, so the tiles are the ones a test
// makes. Inputs such as difficulty or sprite name parts go into the tile's fields before Setup,
// which turns them into visible state. The tests never advance a frame, so they see the direct
// result of each call. The prop tests draw thousands of times, because props are picked at random.
class TileTest : public ::testing::Test {
protected:
    void SetUp() override {
        _engine = skerry_test::MakeGameEngine(_dir.Path(), 11, false);
        // The scene's builder adds nothing; it only gives the tiles somewhere to be created.
        _engine->RegisterScene("S", [](Engine&) {});
        _engine->LoadScene("S");
    }
    void TearDown() override { _engine.reset(); }
    // Each call makes a new object, so the cases of a loop don't inherit state from one another.
    // The reference must not be used after TearDown has destroyed the engine.
    Tile& MakeTile() { return Tile::BuildTemplate(_engine->CreateObject("Tile")); }
    // Keeps the order of Skulls, so a comparison checks which skulls are lit and not just how
    // many.
    static std::vector<bool> SkullsShown(const Tile& t) {
        std::vector<bool> out;
        for (auto& s : t.Skulls) out.push_back(s->ActiveSelf());
        return out;
    }

    // Declared before the engine, and members are destroyed in reverse order, so the directory
    // outlives the engine that was given its path.
    skerry_test::TempDir _dir;
    std::unique_ptr<Engine> _engine;
};

// Difficulty 2 lights three skulls. Difficulty 5 would ask for six, but the tile has five, so all
// are lit; -1 gives none.
TEST_F(TileTest, EnemySkullsShowDifficultyPlusOne) {
    const std::pair<int, std::vector<bool>> cases[] = {
        {2, {true, true, true, false, false}},
        {5, {true, true, true, true, true}},
        {-1, {false, false, false, false, false}},
    };
    for (auto& [difficulty, shown] : cases) {
        Tile& t = MakeTile();
        t.Difficulty = difficulty;
        t.Setup(1, 0, TileType::hidden, TileContents::enemies);
        EXPECT_EQ(SkullsShown(t), shown) << difficulty;
        EXPECT_EQ(t.ShownSkulls(), static_cast<int>(std::count(shown.begin(), shown.end(), true)));
    }
}

TEST_F(TileTest, ChestOnlyOnHiddenRewardAndBossMarkerHidden) {
    Tile& t = MakeTile();
    // Switched on by hand first, so the check below proves that Setup turns the marker off rather
    // than finding it off already.
    t.Boss->SetActive(true);
    t.Setup(2, 3, TileType::hidden, TileContents::reward);
    EXPECT_TRUE(t.Chest->ActiveSelf());
    EXPECT_FALSE(t.Boss->ActiveSelf());
    // The same tile is set up again as land: Setup has to clear the chest left from the hidden
    // state, not only show it when needed.
    t.Setup(2, 3, TileType::land, TileContents::reward);
    EXPECT_FALSE(t.Chest->ActiveSelf());
}

TEST_F(TileTest, BackLayerOrdersIslandAndWalkability) {
    struct Case {
        int x, y;
        TileType type;
        Rgba back;
        bool island, walkable;
    };
    // The faint colour follows the parity of x + y: (1,0) is odd and black, (2,8) sums to 10 and
    // is white. Land ignores parity, so (1,0) turns opaque white.
    const Case cases[] = {
        {0, 0, TileType::empty, {1, 1, 1, 0.05f}, false, false},
        {1, 0, TileType::empty, {0, 0, 0, 0.05f}, false, false},
        {1, 0, TileType::land, {1, 1, 1, 1}, true, true},
        {1, 0, TileType::hidden, {0, 0, 0, 0.05f}, true, true},
        {2, 8, TileType::hidden, {1, 1, 1, 0.05f}, true, true},
    };
    for (const Case& c : cases) {
        Tile& t = MakeTile();
        t.Setup(c.x, c.y, c.type, TileContents::empty);
        EXPECT_EQ(t.BackRenderer->Color, c.back) << c.x << "," << c.y;
        EXPECT_EQ(t.IslandRenderer->Object().ActiveSelf(), c.island);
        EXPECT_EQ(t.IslandRenderer->Object().LocalScale(), (Vec3{1, 1.2f, 1}));
        EXPECT_EQ(t.NavModifier->Area == NavModifier::k_Walkable, c.walkable);
        // Orders fall as y grows, and within a tile they run back, island, props: 19, 20, 21 in
        // row 0 and 11, 12, 13 in row 8.
        EXPECT_EQ(t.BackRenderer->SortOrder, 19 - c.y);
        EXPECT_EQ(t.IslandRenderer->SortOrder, 20 - c.y);
        EXPECT_EQ(t._propsGroup->SortOrder, 21 - c.y);
        EXPECT_EQ(t.Coordinates, (Vec2i{c.x, c.y}));
        EXPECT_FALSE(t.Unlocked);
        EXPECT_FALSE(t.Explored);
    }
}

// The faint checkerboard under sea and hidden tiles: white where x + y is even, so each row starts on the
// other colour from the row before it (W white, B black).
TEST_F(TileTest, TheSeasCheckerboardShiftsByOneEveryRow) {
    const std::pair<int, const char*> rows[] = {{0, "WBWBWB"}, {1, "BWBWBW"}, {2, "WBWBWB"},
                                                {5, "BWBWBW"}, {7, "BWBWBW"}, {8, "WBWBWB"}};
    // Land is left out because its back layer is opaque white in every cell.
    for (TileType type : {TileType::empty, TileType::hidden})
        for (auto [y, row] : rows) {
            std::string shown;
            for (int x = 0; x < 6; ++x) {
                Tile& t = MakeTile();
                t.Setup(x, y, type, TileContents::empty);
                const Rgba c = t.BackRenderer->Color;
                EXPECT_EQ(c.a, 0.05f);
                // A colour that is neither shade becomes '?', so a failure message shows the
                // column it happened in.
                shown += c == Rgba{1, 1, 1, 0.05f} ? 'W' : c == Rgba{0, 0, 0, 0.05f} ? 'B' : '?';
            }
            EXPECT_EQ(shown, row) << skerry::ToString(type) << " row " << y;
        }
}

// Land and ghosts take the silhouette of the island, never the square: its corners showed white round
// the rounded art.
TEST_F(TileTest, TheBackLayerHasTheShapeOfTheIsland) {
    // The back sprite's name puts "_back" between prefix and suffix: "2x2" and "_3" give
    // "2x2_back_3".
    struct Case {
        const char* prefix;
        const char* suffix;
        const char* back;
    } cases[] = {{"1x1", "", "1x1_back"}, {"2x2", "_3", "2x2_back_3"}, {"L2", "_1", "L2_back_1"}};
    for (const Case& c : cases) {
        Tile& t = MakeTile();
        t.SpriteNamePrefix = c.prefix;
        t.SpriteNameSuffix = c.suffix;
        t.Setup(1, 1, TileType::land, TileContents::empty);
        ASSERT_TRUE(t.BackRenderer->GetSprite());
        EXPECT_EQ(t.BackRenderer->GetSprite()->Name(), c.back);
        // Asking the atlas for an unknown name yields its fallback sprite, so differing from that
        // shows the silhouette was really found.
        EXPECT_NE(t.BackRenderer->GetSprite(), skerry::Atlas::GetSprite("Islands", "no such island"))
            << c.back << " is in the atlas";
        // A dragged piece's cell over a sea tile gives the ghost its own island's shape.
        Tile& sea = MakeTile();
        sea.Setup(0, 0, TileType::empty, TileContents::empty);
        sea.ShapeBackLike(t);
        EXPECT_EQ(sea.BackRenderer->GetSprite()->Name(), c.back);
    }
}

// Among hidden tiles only one with empty contents keeps its props, having no marker to make room
// for. Once the type is land, contents no longer matter.
TEST_F(TileTest, AnIslandStillToBeReachedShowsItsMarkersAndNoProps) {
    struct Case {
        TileType type;
        TileContents contents;
        bool props;
    } cases[] = {
        {TileType::hidden, TileContents::enemies, false}, {TileType::hidden, TileContents::reward, false},
        {TileType::hidden, TileContents::boss, false},    {TileType::hidden, TileContents::empty, true},
        {TileType::hidden, TileContents::exit_l, false},  {TileType::hidden, TileContents::exit_r, false},
        {TileType::land, TileContents::enemies, true},    {TileType::land, TileContents::exit_l, true},
    };
    for (const Case& c : cases) {
        Tile& t = MakeTile();
        t.Difficulty = 2;
        t.Setup(3, 4, c.type, c.contents);
        for (auto& prop : t._props)
            EXPECT_EQ(prop->Enabled(), c.props)
                << skerry::ToString(c.type) << " " << skerry::ToString(c.contents);
    }
    // Reached, the island shows its props like any land.
    Tile& t = MakeTile();
    t.Setup(3, 4, TileType::hidden, TileContents::reward);
    // Reveal alone must bring the props back, without another Setup.
    t.Reveal();
    for (auto& prop : t._props) EXPECT_TRUE(prop->Enabled());
}

// An exit island still to be reached carries its signpost, pointing the way the ship leaves; reached,
// it has none. No other tile shows one.
TEST_F(TileTest, AHiddenExitShowsItsSignpostPointingOffTheMapUntilItIsReached) {
    struct Case {
        TileType type;
        TileContents contents;
        bool marker;
        bool mirrored;
    } cases[] = {
        {TileType::hidden, TileContents::exit_l, true, true},
        {TileType::hidden, TileContents::exit_r, true, false},
        {TileType::land, TileContents::exit_l, false, false},
        {TileType::hidden, TileContents::reward, false, false},
        {TileType::hidden, TileContents::enemies, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(skerry::ToString(c.type)) + " " + skerry::ToString(c.contents));
        Tile& t = MakeTile();
        t.Setup(1, 8, c.type, c.contents);
        ASSERT_TRUE(t.ExitMarker);
        EXPECT_EQ(t.ExitMarker->ActiveSelf(), c.marker);
        // The sign's art is used unflipped for the right exit and mirrored for the left. Without a
        // visible sign the flip is not checked.
        if (c.marker) {
            EXPECT_EQ(t.ExitMarker->GetComponent<engine::SpriteRenderer>()->FlipX, c.mirrored);
        }
    }
    Tile& t = MakeTile();
    t.Setup(1, 8, TileType::hidden, TileContents::exit_r);
    t.Reveal();
    EXPECT_FALSE(t.ExitMarker->ActiveSelf());
}

TEST_F(TileTest, SeaTileLeavesPropsAlone) {
    Tile& t = MakeTile();
    auto before = t._props[0]->GetSprite();
    // Repeated because a single draw would keep the sprite by luck 65% of the time; twenty in a
    // row would do so only about once in 5,500 runs.
    for (int i = 0; i < 20; ++i) t.Setup(0, 0, TileType::empty, TileContents::empty);
    EXPECT_EQ(t._props[0]->GetSprite(), before);
}

// Draws props many times and counts which names turn up, and how often a prop keeps its sprite.
TEST_F(TileTest, PropsFollowTheirOddsByContents) {
    struct Case {
        TileContents contents;
        double keepShare;           // expected share of draws that leave the prop as it was
        std::string allowedPrefix;  // every new sprite must start with this
    };
    const Case cases[] = {
        {TileContents::empty, 0.65, "prop_"},
        {TileContents::enemies, 0.65, "prop_"},
        {TileContents::reward, 0.5, "boss_prop_"},
        {TileContents::boss, 0.75, "boss2_prop_"},
    };
    for (const Case& c : cases) {
        Tile& t = MakeTile();
        t.Contents = c.contents;
        const int draws = 3000;
        int kept = 0;
        std::map<std::string, int> names;
        auto& prop = *t._props[0];
        for (int i = 0; i < draws; ++i) {
            // A fresh marker before every draw makes "kept" a pointer comparison, and stops a
            // sprite from an earlier draw being counted again.
            auto mark =
                std::make_shared<Sprite>("mark", nullptr, IntRect{0, 0, 1, 1}, Vec2{0.5f, 0.5f}, 100.0f);
            prop.SetSprite(mark);
            t.SetProps();
            if (prop.GetSprite() == mark)
                ++kept;
            else
                ++names[prop.GetSprite()->Name()];
        }
        double share = static_cast<double>(kept) / draws;
        EXPECT_NEAR(share, c.keepShare, 0.03)
            << static_cast<int>(c.contents);  // about 3.5 standard deviations
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. It tells the pools apart, as "boss2_prop_" doesn't begin with "boss_prop_" or
        // "prop_".
        for (auto& [name, n] : names) EXPECT_EQ(name.rfind(c.allowedPrefix, 0), 0u) << name;
    }
    // Plain land's rare props (9 and 10) come a seventh as often as the common ones together.
    Tile& t = MakeTile();
    std::map<std::string, int> names;
    for (int i = 0; i < 6000; ++i) {
        // Here an empty sprite is the marker: a draw that leaves the prop alone stays null and
        // isn't counted.
        t._props[0]->SetSprite(nullptr);
        t.SetProps();
        if (t._props[0]->GetSprite()) ++names[t._props[0]->GetSprite()->Name()];
    }
    // Indexing adds a zero entry for a name that never came up, which leaves the total below
    // unchanged.
    int rare = names["prop_09"] + names["prop_10"];
    int common = 0;
    for (auto& [n, k] : names) common += k;
    common -= rare;
    // Of 6000 draws about 2100 change the prop, roughly 300 rare and 1800 common, a ratio near
    // 0.167.
    EXPECT_NEAR(static_cast<double>(rare) / common, 0.05 / 0.3, 0.04);
    EXPECT_EQ(names.count("prop_11"), 0u);
}

TEST_F(TileTest, RevealFogOnceAndAuthoringView) {
    Tile& t = MakeTile();
    auto& fog = t.Object().CreateChild("Fog").AddComponent<SpriteRenderer>();
    // Attached before Setup, which gives the fog its draw order and enables it. At 30 it lies
    // above the props of every row, whose order is at most 21.
    t.FogRenderer = &fog;
    t.Setup(0, 4, TileType::hidden, TileContents::empty);
    EXPECT_EQ(fog.SortOrder, 30);
    EXPECT_TRUE(fog.Enabled());
    t.RevealFoW();
    EXPECT_TRUE(t.Explored);
    EXPECT_FALSE(fog.Enabled());
    // Switched back on by hand: if the second RevealFoW did its work again, it would turn the fog
    // off and the next check would fail.
    fog.SetEnabled(true);
    t.RevealFoW();  // already explored: nothing changes
    EXPECT_TRUE(fog.Enabled());

    t.Type = TileType::hidden;
    // The authoring view paints a hidden tile opaque grey, where Setup gave this cell, (0,4), the
    // faint white of the checkerboard.
    t.UpdateVisuals();
    EXPECT_EQ(t.BackRenderer->Color, (Rgba{0.5f, 0.5f, 0.5f, 1}));
    ASSERT_TRUE(t.IslandRenderer->GetSprite());
    EXPECT_EQ(t.IslandRenderer->GetSprite()->Name(), "1x1_01");
}

}  // namespace
