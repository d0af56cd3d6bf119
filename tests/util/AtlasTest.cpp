// Sprite lookup by atlas: each atlas read from disk once, one fallback sprite for every kind of miss.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/EngineFixture.h"
#include "util/Atlas.h"

namespace {

using skerry::Atlas;
namespace fs = std::filesystem;

class AtlasTest : public skerry_test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Atlas::ClearCache();
    }
    void TearDown() override {
        Atlas::ClearCache();
        EngineFixture::TearDown();
    }

    fs::path AtlasDir() const { return _dir.Path() / "assets" / "Atlas"; }

    // Writes Atlas/NAME.json and NAME.png; `sprites` is the body of the "sprites" object, each sprite
    // cut from a 32 x 32 texture.
    void WriteAtlas(const std::string& name, const std::string& sprites) {
        fs::create_directories(AtlasDir());
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(s, nullptr);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 100, 50, 255));
        ASSERT_EQ(IMG_SavePNG(s, (AtlasDir() / (name + ".png")).string().c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(s);
        std::ofstream(AtlasDir() / (name + ".json"))
            << R"({"texture": ")" << name << R"(.png", "sprites": {)" << sprites << "}}";
    }
    void WriteFallback() {
        WriteAtlas("nullSpriteRelease",
                   R"("nullSpriteRelease": {"rect": [0, 0, 8, 8], "pivot": [0.5, 0.5], "ppu": 100})");
    }
    void WriteIslands() {
        WriteAtlas("Islands", R"("sand": {"rect": [0, 0, 16, 16], "pivot": [0.5, 0.5], "ppu": 100},
                                 "rock": {"rect": [16, 0, 16, 8], "pivot": [0.5, 0], "ppu": 50})");
    }
    // Removes an atlas from disk and from the engine's asset cache, so only Atlas's own cache can
    // still answer for it.
    void Forget(const std::string& name) {
        fs::remove(AtlasDir() / (name + ".json"));
        fs::remove(AtlasDir() / (name + ".png"));
        E().GetAssets().ClearCache();
    }
};

TEST_F(AtlasTest, FirstLookupLoadsTheAtlasAndLaterOnesNeedNoFile) {
    WriteIslands();
    WriteAtlas("Props", R"("tree": {"rect": [0, 0, 4, 4]})");
    WriteFallback();

    auto sand = Atlas::GetSprite("Islands", "sand");
    ASSERT_TRUE(sand);
    EXPECT_EQ(sand->Name(), "sand");
    EXPECT_EQ(sand->Rect(), (engine::IntRect{0, 0, 16, 16}));
    auto tree = Atlas::GetSprite("Props", "tree");
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->Name(), "tree");
    EXPECT_EQ(Atlas::atlasDictionary.Get().size(), 2u);

    Forget("Islands");
    Forget("Props");
    // Another sprite of a cached atlas, and the first one again, both come from memory.
    auto rock = Atlas::GetSprite("Islands", "rock");
    ASSERT_TRUE(rock);
    EXPECT_EQ(rock->Name(), "rock");
    EXPECT_FLOAT_EQ(rock->PixelsPerUnit(), 50);
    EXPECT_EQ(Atlas::GetSprite("Islands", "sand"), sand);
    EXPECT_EQ(Atlas::GetSprite("Props", "tree"), tree);
    // Hits never touch the fallback.
    EXPECT_EQ(Atlas::_nullSprite.Get(), nullptr);
}

TEST_F(AtlasTest, UnknownSpriteNameGivesTheFallbackAndKeepsTheAtlas) {
    WriteIslands();
    WriteFallback();

    auto miss = Atlas::GetSprite("Islands", "volcano");
    ASSERT_TRUE(miss);
    EXPECT_EQ(miss->Name(), "nullSpriteRelease");
    EXPECT_EQ(Atlas::atlasDictionary.Get().count("Islands"), 1u);

    Forget("Islands");
    auto sand = Atlas::GetSprite("Islands", "sand");
    ASSERT_TRUE(sand);
    EXPECT_EQ(sand->Name(), "sand");
}

// A name the atlas lacks is said once, naming the atlas file and the sprite, however often it is asked
// for; a name it has is said never.
TEST_F(AtlasTest, ASpriteTheAtlasLacksIsReportedOnceByName) {
    WriteIslands();
    WriteFallback();
    std::vector<std::string> reported;
    E().GetAssets().SetFailureListener([&](const std::string& m) { reported.push_back(m); });
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Atlas::GetSprite("Islands", "volcano")->Name(), "nullSpriteRelease");
        EXPECT_EQ(Atlas::GetSprite("Islands", "sand")->Name(), "sand");
    }
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], (AtlasDir() / "Islands.json").string() +
                               ": has no sprite \"volcano\"; the placeholder is drawn");
    Atlas::GetSprite("Islands", "lagoon");
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_NE(reported[1].find("\"lagoon\""), std::string::npos) << reported[1];
    E().GetAssets().SetFailureListener(nullptr);
}

TEST_F(AtlasTest, MissingAtlasGivesTheFallbackAndIsTriedAgainNextTime) {
    WriteFallback();

    auto miss = Atlas::GetSprite("Props", "tree");
    ASSERT_TRUE(miss);
    EXPECT_EQ(miss->Name(), "nullSpriteRelease");
    EXPECT_TRUE(Atlas::atlasDictionary.Get().empty());
    EXPECT_EQ(Atlas::GetSprite("Props", "tree"), miss);
    EXPECT_TRUE(Atlas::atlasDictionary.Get().empty());

    // The atlas turns up later: the next call finds it.
    WriteAtlas("Props", R"("tree": {"rect": [0, 0, 4, 4]})");
    auto tree = Atlas::GetSprite("Props", "tree");
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->Name(), "tree");
    EXPECT_EQ(Atlas::atlasDictionary.Get().count("Props"), 1u);
}

TEST_F(AtlasTest, FallbackIsLoadedOnceForMissesOfEitherKind) {
    WriteIslands();
    WriteFallback();

    auto first = Atlas::GetSprite("Islands", "volcano");
    ASSERT_TRUE(first);
    Forget("nullSpriteRelease");
    // Without its file the fallback can only come from the cache.
    EXPECT_EQ(Atlas::GetSprite("Islands", "lagoon"), first);
    EXPECT_EQ(Atlas::GetSprite("NoSuchAtlas", "sand"), first);
}

TEST_F(AtlasTest, WithoutTheFallbackAMissGivesNullAndTheNextMissTriesAgain) {
    WriteIslands();

    EXPECT_EQ(Atlas::GetSprite("Islands", "volcano"), nullptr);
    EXPECT_EQ(Atlas::GetSprite("NoSuchAtlas", "sand"), nullptr);
    EXPECT_EQ(Atlas::_nullSprite.Get(), nullptr);
    // A hit still works without the fallback.
    ASSERT_TRUE(Atlas::GetSprite("Islands", "sand"));

    WriteFallback();
    auto miss = Atlas::GetSprite("Islands", "volcano");
    ASSERT_TRUE(miss);
    EXPECT_EQ(miss->Name(), "nullSpriteRelease");
}

}  // namespace
