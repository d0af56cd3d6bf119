// Loading sprite atlases and single sprites from JSON and PNG, and the messages for bad files.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <fstream>
#include <iterator>
#include <string>

#include "engine/Assets.h"
#include "engine/render/SpriteAtlas.h"
#include "support/EngineFixture.h"

namespace {

using namespace engine;
using skerry_test::TempDir;
namespace fs = std::filesystem;

// Writes small PNG files and JSON indexes into a temporary folder, loads them through Assets and
// checks the sprites, or the error text when a file is bad. The fixture first puts a 64 x 32
// Things.png under Atlas, which also creates the folder the indexes go into; a test then writes
// its index and loads it by a path without extension. Since a pixel's colour gives its position,
// pixel checks compare with plain coordinates. The last test reads the build's generated atlases
// instead.
void WritePng(const fs::path& file, int w, int h) {
    fs::create_directories(file.parent_path());
    // RGBA32 means the bytes lie in memory as red, green, blue, alpha on either byte order, so
    // p[0] below is red everywhere.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    // Each pixel encodes its x in red and its y in green, so a test can tell which part it got.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows are stepped by pitch, not 4 * w, because SDL may pad them.
            auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + 4 * x;
            // One byte holds 0 to 255, so positions stay distinct up to 256 pixels a side.
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = 0;
            p[3] = 255;
        }
    ASSERT_EQ(IMG_SavePNG(s, file.string().c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
}

class SpriteAtlasTest : public ::testing::Test {
protected:
    // A fatal assertion inside WritePng makes GoogleTest skip the test body, so no test runs
    // without its picture.
    void SetUp() override { WritePng(_dir.Path() / "Atlas" / "Things.png", 64, 32); }
    void WriteIndex(const std::string& name, const std::string& json) {
        // The temporary stream closes at the end of the statement, so the JSON is on disk before a
        // load reads it. An index of the same name is replaced.
        std::ofstream(_dir.Path() / "Atlas" / (name + ".json")) << json;
    }
    TempDir _dir;
};

TEST_F(SpriteAtlasTest, LoadsSpritesWithTheirRectsPivotsAndScales) {
    WriteIndex("Things", R"({"texture": "Things.png", "sprites": {
        "a": {"rect": [0, 0, 16, 8], "pivot": [0.5, 0], "ppu": 128},
        "b": {"rect": [16, 8, 32, 24]},
        "panel": {"rect": [0, 8, 16, 16], "border": [4, 4, 4, 4]}}})");
    Assets assets(_dir.Path());
    auto atlas = assets.Load<SpriteAtlas>("Atlas/Things");
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->Names(), (std::vector<std::string>{"a", "b", "panel"}));
    auto a = atlas->Find("a");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Rect(), (IntRect{0, 0, 16, 8}));
    EXPECT_EQ(a->Pivot(), (Vec2{0.5f, 0}));
    EXPECT_FLOAT_EQ(a->PixelsPerUnit(), 128);
    // 16 pixels at 128 per unit are 0.125 units.
    EXPECT_FLOAT_EQ(a->WorldSize().x, 0.125f);
    auto b = atlas->Find("b");
    // "b" gives neither pivot nor ppu, so this and the next check pin the defaults: the centre,
    // and 100 pixels per unit.
    EXPECT_EQ(b->Pivot(), (Vec2{0.5f, 0.5f}));
    EXPECT_FLOAT_EQ(b->PixelsPerUnit(), 100);
    EXPECT_EQ(atlas->Find("panel")->Border().Left, 4);
    EXPECT_EQ(atlas->Find("missing"), nullptr);
    // Every sprite shares the one texture, which holds the PNG's pixels.
    EXPECT_EQ(a->GetTexture(), b->GetTexture());
    EXPECT_EQ(a->GetTexture()->Width(), 64);
    const auto* px = static_cast<const uint8_t*>(a->GetTexture()->Surface()->pixels);
    int pitch = a->GetTexture()->Surface()->pitch;
    // Pixel (20, 5) lies outside the rect of "a", so the surface is the whole texture, not a
    // cut-out. Red 20 and green 5 also show that rows run from the top.
    EXPECT_EQ(px[5 * pitch + 4 * 20 + 0], 20);
    EXPECT_EQ(px[5 * pitch + 4 * 20 + 1], 5);
    // Loaded once and cached.
    EXPECT_EQ(assets.Load<SpriteAtlas>("Atlas/Things"), atlas);
}

TEST_F(SpriteAtlasTest, SingleSpriteAssetTakesTheSpriteNamedLikeTheFile) {
    // "other" is written first, so taking the first entry in the file would fail here.
    WriteIndex("nullSpriteRelease", R"({"texture": "Things.png", "sprites": {
        "other": {"rect": [0, 0, 4, 4]}, "nullSpriteRelease": {"rect": [8, 0, 8, 8]}}})");
    WriteIndex("Lonely", R"({"texture": "Things.png", "sprites": {"only": {"rect": [0, 0, 4, 4]}}})");
    WriteIndex(
        "Crowd",
        R"({"texture": "Things.png", "sprites": {"x": {"rect": [0, 0, 4, 4]}, "y": {"rect": [4, 0, 4, 4]}}})");
    Assets assets(_dir.Path());
    auto fallback = assets.Load<Sprite>("Atlas/nullSpriteRelease");
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->Name(), "nullSpriteRelease");
    auto only = assets.Load<Sprite>("Atlas/Lonely");
    ASSERT_TRUE(only);
    EXPECT_EQ(only->Name(), "only");
    std::string error;
    // Two sprites and no name matching the file leave no single choice, so the load fails instead
    // of picking one.
    EXPECT_FALSE(assets.Load<Sprite>("Atlas/Crowd", error));
    EXPECT_NE(error.find("none named \"Crowd\""), std::string::npos) << error;
}

TEST_F(SpriteAtlasTest, BadIndexNamesTheFieldAndTheReason) {
    struct Case {
        const char* json;
        const char* needle;
    };
    // Each needle is a part of the message, mostly the path to the bad field. The numbers just
    // break a rule: x 60 plus width 8 ends at 68, past 64, and side borders of 3 and 3 need 6
    // pixels in a sprite 4 wide.
    const Case cases[] = {
        {R"([1])", "(file): must be a JSON object"},
        {R"({"sprites": {}})", "texture: must name"},
        {R"({"texture": "Gone.png", "sprites": {}})", "Gone.png: file not found"},
        {R"({"texture": "Things.png"})", "sprites: must be an object"},
        {R"({"texture": "Things.png", "sprites": {"a": 3}})", "sprites.a: must be an object"},
        {R"({"texture": "Things.png", "sprites": {"a": {"rect": [0, 0, 4]}}})",
         "sprites.a.rect: must be [x, y, w, h]"},
        {R"({"texture": "Things.png", "sprites": {"a": {"rect": [0, 0, 4.5, 4]}}})",
         "sprites.a.rect: must be"},
        {R"({"texture": "Things.png", "sprites": {"a": {"rect": [0, 0, 0, 4]}}})", "at least 1"},
        {R"({"texture": "Things.png", "sprites": {"a": {"rect": [60, 0, 8, 4]}}})",
         "outside the 64 x 32 texture"},
        {R"({"texture": "Things.png", "sprites": {"a": {"rect": [0, 0, 4, 4], "pivot": [0.5]}}})",
         "sprites.a.pivot"},
        {R"({"texture": "Things.png", "sprites": {"a": {"rect": [0, 0, 4, 4], "ppu": 0}}})", "sprites.a.ppu"},
        {R"({"texture": "Things.png", "sprites": {"a": {"rect": [0, 0, 4, 4], "border": [3, 0, 3, 0]}}})",
         "sprites.a.border: is wider"},
        {R"({"texture": "Things.png", "sprites": )", "not valid JSON"},
    };
    for (const Case& c : cases) {
        WriteIndex("Bad", c.json);
        // The path is the same for each case, so a new Assets keeps anything cached from an
        // earlier one out.
        Assets assets(_dir.Path());
        std::string error;
        EXPECT_FALSE(assets.Load<SpriteAtlas>("Atlas/Bad", error)) << c.json;
        EXPECT_NE(error.find(c.needle), std::string::npos) << error;
        // The index is named even when the fault lies in the texture it points to, as with
        // Gone.png.
        EXPECT_NE(error.find("Bad.json"), std::string::npos) << error;
    }
    std::string error;
    Assets assets(_dir.Path());
    EXPECT_FALSE(assets.Load<SpriteAtlas>("Atlas/Nothing", error));
    EXPECT_NE(error.find("file not found"), std::string::npos) << error;
    // This file exists, so the load gets past the "file not found" check and fails on the
    // contents.
    std::ofstream(_dir.Path() / "Atlas" / "Broken.png") << "not a png";
    WriteIndex("Bad", R"({"texture": "Broken.png", "sprites": {}})");
    EXPECT_FALSE(assets.Load<SpriteAtlas>("Atlas/Bad", error));
    EXPECT_NE(error.find("not a readable picture"), std::string::npos) << error;
}

TEST_F(SpriteAtlasTest, PixelsAreDecodedOnlyWhenFirstAskedFor) {
    WriteIndex("Things", R"({"texture": "Things.png", "sprites": {"a": {"rect": [48, 16, 16, 16]}}})");
    Assets assets(_dir.Path());
    auto atlas = assets.Load<SpriteAtlas>("Atlas/Things");
    ASSERT_TRUE(atlas);
    const Texture& t = *atlas->GetTexture();
    // The size, and so every check of the rects, comes from the file's header.
    EXPECT_EQ(t.Width(), 64);
    EXPECT_EQ(t.Height(), 32);
    // Must come before the first Surface() call, which does the decoding.
    EXPECT_FALSE(t.Decoded());
    SDL_Surface* pixels = t.Surface();
    ASSERT_NE(pixels, nullptr);
    EXPECT_TRUE(t.Decoded());
    // A second call hands back the same surface rather than decoding again.
    EXPECT_EQ(t.Surface(), pixels);
    const auto* px = static_cast<const uint8_t*>(pixels->pixels);
    // (63, 31) is the bottom-right pixel, so the picture was decoded to its end.
    EXPECT_EQ(px[31 * pixels->pitch + 4 * 63 + 0], 63);
    EXPECT_EQ(px[31 * pixels->pitch + 4 * 63 + 1], 31);
}

TEST_F(SpriteAtlasTest, ADamagedPngIsRefusedWhenLoadedNotWhenFirstDrawn) {
    std::ifstream in(_dir.Path() / "Atlas" / "Things.png", std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Keeps the offsets used below, 12 from the start and 20 from the end, inside the file.
    ASSERT_GT(good.size(), 60u);
    struct Case {
        const char* name;
        std::string bytes;
        const char* needle;
    };
    std::string flipped = good;
    // A PNG ends with a 12-byte end chunk, and the 4 bytes before it are the previous chunk's
    // checksum. 20 from the end therefore hits that chunk's data, and its stored checksum no
    // longer fits.
    flipped[good.size() - 20] = static_cast<char>(flipped[good.size() - 20] ^ 0x40);  // inside the pixel data
    std::string noHeader = good;
    // The 8-byte signature and a 4-byte length come first, so the type starts at byte 12. The
    // checksum covers the type too, hence the message expected below.
    noHeader[12] = 'X';  // the first chunk's type
    const Case cases[] = {
        {"a flipped bit in the pixels", flipped, "checksum does not match"},
        {"cut in the middle", good.substr(0, good.size() / 2), "cut short"},
        {"without its end chunk", good.substr(0, good.size() - 12), "cut short"},
        {"a first chunk that is not the header", noHeader, "checksum does not match"},
        {"not a PNG at all", "GIF89a, not a PNG at all", "not a PNG file"},
    };
    for (const Case& c : cases) {
        // Binary mode keeps the bytes exact; newline translation could damage the file in some
        // other way.
        std::ofstream(_dir.Path() / "Atlas" / "Damaged.png", std::ios::binary) << c.bytes;
        WriteIndex("Bad", R"({"texture": "Damaged.png", "sprites": {}})");
        Assets assets(_dir.Path());
        std::string error;
        // The index has no sprites and nothing asks for pixels, so the refusal comes from the load
        // itself.
        EXPECT_FALSE(assets.Load<SpriteAtlas>("Atlas/Bad", error)) << c.name;
        EXPECT_NE(error.find("Damaged.png: not a readable picture"), std::string::npos)
            << c.name << ": " << error;
        EXPECT_NE(error.find(c.needle), std::string::npos) << c.name << ": " << error;
    }
}

// The atlases the build generates must load and keep every sprite inside its texture.
TEST(GeneratedAtlasTest, EveryGeneratedAtlasLoads) {
    fs::path folder = fs::path(SKERRY_TEST_ASSETS) / "Atlas";
    // A build without generated atlases skips the test rather than failing it.
    if (!fs::is_directory(folder)) GTEST_SKIP() << "no generated atlases in " << folder;
    Assets assets(SKERRY_TEST_ASSETS);
    int atlases = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".json") continue;
        // Load takes the path without ".json", so only the stem is kept.
        std::string path = "Atlas/" + entry.path().stem().string();
        std::string error;
        auto atlas = assets.Load<SpriteAtlas>(path, error);
        // Loading refuses a rect outside the texture, so success here also proves that the sprites
        // fit.
        ASSERT_TRUE(atlas) << error;
        EXPECT_GT(atlas->Count(), 0) << path;
        ++atlases;
    }
    // Without this, a folder holding no index would pass with nothing checked.
    if (atlases == 0) GTEST_SKIP() << "no generated atlases in " << folder;
}

}  // namespace
