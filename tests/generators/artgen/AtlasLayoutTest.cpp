// Every generated atlas is a well-formed texture + index that the engine can trust.
#include "AtlasFiles.h"

#include <gtest/gtest.h>

namespace artgen_test {
namespace {

class AtlasLayout : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { _atlas = LoadAtlas(AtlasDir(), GetParam()); }
    LoadedAtlas _atlas;
};

bool IsPowerOfTwo(int v) {
    return v > 0 && (v & (v - 1)) == 0;
}

TEST_P(AtlasLayout, IndexNamesItsOwnRgbaTexture) {
    EXPECT_EQ(_atlas.Texture, GetParam() + ".png");
    EXPECT_FALSE(_atlas.Sprites.empty());
    // The engine expects four channels even where every pixel is opaque.
    EXPECT_EQ(_atlas.FileChannels, 4);
    EXPECT_TRUE(IsPowerOfTwo(_atlas.Width)) << _atlas.Width;
    EXPECT_TRUE(IsPowerOfTwo(_atlas.Height)) << _atlas.Height;
}

TEST_P(AtlasLayout, RectsLieInsideTheTextureAndKeepTheirPadding) {
    std::vector<std::pair<std::string, SpriteEntry>> all(_atlas.Sprites.begin(), _atlas.Sprites.end());
    for (const auto& [name, s] : all) {
        EXPECT_GT(s.W, 0) << name;
        EXPECT_GT(s.H, 0) << name;
        // One pixel of margin on every side, even at the texture's border, holds the extruded edge.
        EXPECT_GE(s.X, 1) << name;
        EXPECT_GE(s.Y, 1) << name;
        EXPECT_LE(s.X + s.W, _atlas.Width - 1) << name;
        EXPECT_LE(s.Y + s.H, _atlas.Height - 1) << name;
    }
    // Grown by one pixel each, no two rects may meet: neighbours stay two pixels apart.
    for (size_t i = 0; i < all.size(); ++i) {
        const SpriteEntry& a = all[i].second;
        for (size_t j = i + 1; j < all.size(); ++j) {
            const SpriteEntry& b = all[j].second;
            const bool apart = a.X + a.W + 1 <= b.X - 1 || b.X + b.W + 1 <= a.X - 1 ||
                               a.Y + a.H + 1 <= b.Y - 1 || b.Y + b.H + 1 <= a.Y - 1;
            EXPECT_TRUE(apart) << all[i].first << " is too close to " << all[j].first;
        }
    }
}

TEST_P(AtlasLayout, PivotsAreNormalisedAndDensitiesPositive) {
    for (const auto& [name, s] : _atlas.Sprites) {
        EXPECT_GE(s.PivotX, 0.0) << name;
        EXPECT_LE(s.PivotX, 1.0) << name;
        EXPECT_GE(s.PivotY, 0.0) << name;
        EXPECT_LE(s.PivotY, 1.0) << name;
        EXPECT_GT(s.Ppu, 0) << name;
    }
}

TEST_P(AtlasLayout, EverySpriteShowsSomething) {
    if (_atlas.Rgba.empty()) GTEST_SKIP() << "texture missing";
    for (const auto& [name, s] : _atlas.Sprites) {
        int visible = 0;
        for (int y = 0; y < s.H; ++y)
            for (int x = 0; x < s.W; ++x) visible += _atlas.SpritePixel(s, x, y)[3] >= 64;
        // At least 2 % of the rect: a stray anti-aliased pixel does not count as a picture.
        EXPECT_GE(visible, s.W * s.H / 50) << name;
    }
}

TEST_P(AtlasLayout, EdgesAreExtrudedIntoThePadding) {
    if (_atlas.Rgba.empty()) GTEST_SKIP() << "texture missing";
    // Filtering samples the ring around a rect; it must repeat the edge so that cells laid edge
    // to edge show no seam.
    for (const auto& [name, s] : _atlas.Sprites) {
        int mismatches = 0;
        auto same = [&](int ax, int ay, int bx, int by) {
            const std::uint8_t* p = _atlas.Pixel(ax, ay);
            const std::uint8_t* q = _atlas.Pixel(bx, by);
            if (p[3] != q[3]) return false;
            return p[3] == 0 || (p[0] == q[0] && p[1] == q[1] && p[2] == q[2]);
        };
        for (int y = 0; y < s.H; ++y) {
            mismatches += !same(s.X - 1, s.Y + y, s.X, s.Y + y);
            mismatches += !same(s.X + s.W, s.Y + y, s.X + s.W - 1, s.Y + y);
        }
        for (int x = 0; x < s.W; ++x) {
            mismatches += !same(s.X + x, s.Y - 1, s.X + x, s.Y);
            mismatches += !same(s.X + x, s.Y + s.H, s.X + x, s.Y + s.H - 1);
        }
        EXPECT_EQ(mismatches, 0) << name;
    }
}

TEST_P(AtlasLayout, PropsAreNotCutAtTheirEdges) {
    if (_atlas.Rgba.empty()) GTEST_SKIP() << "texture missing";
    // A prop stands on the land with sea or land round it: a picture reaching its rect's edge was
    // drawn larger than its canvas and shows a straight cut (a palm's fronds sliced off).
    for (const auto& [name, s] : _atlas.Sprites) {
        if (name.rfind("prop_", 0) != 0) continue;
        int cut = 0;
        for (int y = 0; y < s.H; ++y)
            cut += (_atlas.SpritePixel(s, 0, y)[3] >= 64) + (_atlas.SpritePixel(s, s.W - 1, y)[3] >= 64);
        for (int x = 0; x < s.W; ++x)
            cut += (_atlas.SpritePixel(s, x, 0)[3] >= 64) + (_atlas.SpritePixel(s, x, s.H - 1)[3] >= 64);
        EXPECT_EQ(cut, 0) << name << ": " << cut << " edge pixels show the picture";
    }
}

INSTANTIATE_TEST_SUITE_P(Atlases, AtlasLayout, ::testing::ValuesIn(AtlasNames()),
                         [](const auto& i) { return i.param; });

}  // namespace
}  // namespace artgen_test
