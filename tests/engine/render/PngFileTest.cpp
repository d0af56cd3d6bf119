// PNG pictures written by EncodePng decode back, through SDL_image, to the very pixels encoded.
#include "engine/render/PngFile.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Picture {
    const char* name;
    int w, h;
    int pad;  // bytes past each row, as in a view of a wider buffer
    std::function<uint32_t(int, int)> pixel;
};

// A fixed scramble of the position, so neighbouring pixels share nothing a compressor could use.
uint32_t Noise(int x, int y) {
    uint32_t v = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
    v ^= v >> 13;
    v *= 0x5bd1e995u;
    return v ^ (v >> 15);
}

// `png` decoded by SDL_image into RGBA bytes, or null. The caller frees it.
SDL_Surface* DecodeRgba(const std::string& png) {
    SDL_Surface* loaded =
        IMG_LoadTyped_RW(SDL_RWFromConstMem(png.data(), static_cast<int>(png.size())), 1, "PNG");
    if (!loaded) return nullptr;
    SDL_Surface* out = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    return out;
}

// Whether `png` decodes through SDL_image to `w` × `h` RGBA pixels whose rows are the ones at `rows`,
// `pitch` bytes apart.
testing::AssertionResult DecodesTo(const std::string& png, int w, int h, const uint8_t* rows, size_t pitch) {
    SDL_Surface* out = DecodeRgba(png);
    if (!out) return testing::AssertionFailure() << "SDL_image cannot read it: " << IMG_GetError();
    if (out->w != w || out->h != h) {
        testing::AssertionResult wrongSize = testing::AssertionFailure()
                                             << "decoded as " << out->w << " x " << out->h;
        SDL_FreeSurface(out);
        return wrongSize;
    }
    int wrong = 0;
    for (int y = 0; y < h; ++y)
        wrong +=
            std::memcmp(static_cast<const uint8_t*>(out->pixels) + static_cast<ptrdiff_t>(y) * out->pitch,
                        rows + static_cast<size_t>(y) * pitch, static_cast<size_t>(w) * 4) != 0;
    SDL_FreeSurface(out);
    if (wrong) return testing::AssertionFailure() << wrong << " rows differ";
    return testing::AssertionSuccess();
}

TEST(PngFileTest, PicturesDecodeToTheSamePixels) {
    const std::vector<Picture> pictures = {
        {"one pixel", 1, 1, 0, [](int, int) { return 0x80402010u; }},
        {"noise, odd size", 37, 23, 0, Noise},
        {"noise in a padded buffer", 19, 11, 12, Noise},
        {"one long row", 3000, 1, 0, [](int x, int) { return static_cast<uint32_t>(x) * 2654435761u; }},
        {"flat with a stripe", 540, 960, 0,
         [](int x, int y) { return (y / 7 == 40 || x == 100) ? 0xff00ffffu : 0xffa06030u; }},
        {"clear and half-clear", 64, 64, 4,
         [](int x, int y) { return x < 32 ? 0x00000000u : (Noise(x, y) & 0x7fffffffu); }},
    };
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.name);
        const int pitch = p.w * 4 + p.pad;
        std::vector<uint8_t> buffer(static_cast<size_t>(pitch) * static_cast<size_t>(p.h), 0xee);
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x) {
                uint32_t v = p.pixel(x, y);
                uint8_t* at =
                    &buffer[static_cast<size_t>(y) * static_cast<size_t>(pitch) + 4 * static_cast<size_t>(x)];
                at[0] = static_cast<uint8_t>(v >> 24);
                at[1] = static_cast<uint8_t>(v >> 16);
                at[2] = static_cast<uint8_t>(v >> 8);
                at[3] = static_cast<uint8_t>(v);
            }
        SDL_Surface* in =
            SDL_CreateRGBSurfaceWithFormatFrom(buffer.data(), p.w, p.h, 32, pitch, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(in, nullptr) << SDL_GetError();
        std::string png;
        std::string error;
        ASSERT_TRUE(engine::EncodePng(*in, png, error)) << error;
        SDL_FreeSurface(in);
        EXPECT_TRUE(DecodesTo(png, p.w, p.h, buffer.data(), static_cast<size_t>(pitch)));
    }
}

TEST(PngFileTest, RowsKeptFromALargerPictureEncodeTheTopLeftPartOfTheNext) {
    // The room of a 30 x 20 picture, then a 9 x 7 one read into it as a renderer does (rows as far
    // apart as the room is wide), then a 50 x 60 one that needs more room.
    engine::PngRows rows;
    const struct {
        int roomW, roomH, w, h;
    } pictures[] = {{30, 20, 30, 20}, {30, 20, 9, 7}, {50, 60, 50, 60}};
    for (const auto& p : pictures) {
        SCOPED_TRACE(std::to_string(p.w) + " x " + std::to_string(p.h));
        ASSERT_TRUE(rows.Resize(p.roomW, p.roomH));
        for (int y = 0; y < p.roomH; ++y)
            for (int x = 0; x < p.roomW; ++x) {
                uint32_t v = Noise(x + p.w, y);
                std::memcpy(rows.Pixels() + static_cast<ptrdiff_t>(y) * rows.Pitch() + 4 * x, &v, 4);
            }
        std::string png;
        std::string error;
        ASSERT_TRUE(rows.Encode(p.w, p.h, png, error)) << error;
        // The top-left part of what was read in, row after row.
        std::vector<uint8_t> expected(static_cast<size_t>(p.w * p.h) * 4);
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x) {
                uint32_t v = Noise(x + p.w, y);
                std::memcpy(&expected[static_cast<size_t>(y * p.w + x) * 4], &v, 4);
            }
        EXPECT_TRUE(DecodesTo(png, p.w, p.h, expected.data(), static_cast<size_t>(p.w) * 4));
    }
    std::string png;
    std::string error;
    EXPECT_FALSE(rows.Encode(51, 60, png, error));
    EXPECT_EQ(error, "the picture is larger than the room for its rows");
}

TEST(PngFileTest, OnlyRgbaPicturesAreEncoded) {
    SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 24, SDL_PIXELFORMAT_RGB24);
    ASSERT_NE(rgb, nullptr);
    std::string png = "left over";
    std::string error;
    EXPECT_FALSE(engine::EncodePng(*rgb, png, error));
    EXPECT_EQ(error, "the picture is not an RGBA picture");
    SDL_FreeSurface(rgb);
}

}  // namespace
