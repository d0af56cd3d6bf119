// A texture read from a PNG file decodes to the pixels SDL_image gives for the same file.
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <libdeflate.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/FileLimits.h"
#include "support/EngineFixture.h"

namespace {

using engine::Texture;

// Hashes the position alone, so each run writes the same picture. The unsigned products wrap
// without harm, and the shifts mix high bits into low ones. Position (0, 0) gives 0.
uint32_t Noise(int x, int y) {
    uint32_t v = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
    v ^= v >> 13;
    v *= 0x5bd1e995u;
    return v ^ (v >> 15);
}

// Smooth shading with a little noise: libpng's writer picks Sub, Up, Average and Paeth rows for it.
uint32_t Shaded(int x, int y) {
    // The mask keeps two low bits of each byte, so the XOR below shifts a channel by at most 3 and
    // cannot carry into its neighbour.
    uint32_t n = Noise(x, y) & 0x03030303u;
    // Scaled for pictures 300 wide: x = 299 gives 254, so red stays within its byte. A picture
    // much wider would spill out of it.
    uint32_t r = static_cast<uint32_t>(x * 255 / 300);
    uint32_t g = static_cast<uint32_t>((x + y) % 256);
    uint32_t b = static_cast<uint32_t>(y * 3 % 256);
    // Alpha runs from 56 to 255 before the noise, so no pixel is fully transparent, where a
    // decoder's colour could go unnoticed.
    uint32_t a = static_cast<uint32_t>(255 - (x * y) % 200);
    return ((r << 24) | (g << 16) | (b << 8) | a) ^ n;
}

// Every pixel of `a` and `b` (both RGBA32) alike.
bool SamePixels(const SDL_Surface* a, const SDL_Surface* b) {
    if (a->w != b->w || a->h != b->h) return false;
    // Each row is found by its own surface's pitch and compared for its w * 4 pixel bytes, because
    // padding after a row may differ between equal pictures.
    for (int y = 0; y < a->h; ++y)
        if (std::memcmp(static_cast<const uint8_t*>(a->pixels) + static_cast<ptrdiff_t>(y) * a->pitch,
                        static_cast<const uint8_t*>(b->pixels) + static_cast<ptrdiff_t>(y) * b->pitch,
                        static_cast<size_t>(a->w) * 4) != 0)
            return false;
    return true;
}

class TextureTest : public ::testing::Test {
protected:
    skerry_test::TempDir _dir;
};

TEST_F(TextureTest, DecodesPngsOfEveryKindToSdlImagesPixels) {
    struct Case {
        const char* name;
        int w, h;
        Uint32 format;
        std::function<uint32_t(int, int)> pixel;
    };
    const Case cases[] = {
        {"one RGBA pixel", 1, 1, SDL_PIXELFORMAT_RGBA32, [](int, int) { return 0x80402010u; }},
        {"RGBA noise", 37, 23, SDL_PIXELFORMAT_RGBA32, Noise},
        {"RGBA shading", 300, 40, SDL_PIXELFORMAT_RGBA32, Shaded},
        {"RGB noise", 17, 9, SDL_PIXELFORMAT_RGB24, Noise},
        {"RGB shading", 300, 40, SDL_PIXELFORMAT_RGB24, Shaded},
        {"paletted", 20, 10, SDL_PIXELFORMAT_INDEX8,
         [](int x, int y) { return static_cast<uint32_t>(x + y) % 4; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, SDL_BITSPERPIXEL(c.format), c.format);
        ASSERT_NE(s, nullptr) << SDL_GetError();
        // Just the indexed case has a palette. Its pixel function yields 0 to 3, so four entries
        // cover every index it writes.
        if (s->format->palette) {
            const SDL_Color colours[4] = {
                {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {9, 99, 199, 255}};
            SDL_SetPaletteColors(s->format->palette, colours, 0, 4);
        }
        const int bytes = s->format->BytesPerPixel;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                uint32_t v = c.pixel(x, y);
                auto* at =
                    static_cast<uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch + bytes * x;
                // Bytes go out from the top of the value down, whatever the machine's byte order:
                // 0x80402010 is stored as 80 40 20 10 in RGBA, and as 80 40 20 in RGB. A palette
                // index sits in the low byte, so it is stored unshifted; v >> 24 would make each
                // index 0.
                for (int i = 0; i < bytes; ++i)
                    at[i] = static_cast<uint8_t>(bytes == 1 ? v : v >> (24 - 8 * i));
            }
        auto file = _dir.Path() / "picture.png";
        ASSERT_EQ(IMG_SavePNG(s, file.string().c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(s);

        // The expected pixels come from the saved file, not from the surface drawn above, so both
        // decoders start from the same bytes. Converting to RGBA32 gives the layout SamePixels
        // needs, with paletted and RGB pictures expanded to four bytes a pixel.
        SDL_Surface* loaded = IMG_Load(file.string().c_str());
        ASSERT_NE(loaded, nullptr) << IMG_GetError();
        SDL_Surface* expected = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        std::string error;
        auto texture = Texture::FromFile(file, error);
        ASSERT_TRUE(texture) << error;
        // The pixels are asked for within this round, because the next case writes over the same
        // picture.png.
        const SDL_Surface* decoded = texture->Surface();
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(decoded->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_RGBA32));
        EXPECT_TRUE(SamePixels(decoded, expected));
        SDL_FreeSurface(expected);
    }
}

TEST_F(TextureTest, DamagedPixelDataWithGoodChecksumsDrawsNothing) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 40, 40, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    // One flat index serves for the whole surface, as a row of 40 four-byte pixels has no padding.
    // Noise compresses badly, which leaves a long run of data to damage.
    for (int i = 0; i < 40 * 40; ++i) static_cast<uint32_t*>(s->pixels)[i] = Noise(i, 7);
    auto file = _dir.Path() / "damaged.png";
    ASSERT_EQ(IMG_SavePNG(s, file.string().c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
    std::string bytes;
    {
        // The inner scope closes the reader before the file is written again.
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Flip a bit inside the compressed pixels and mend the chunk's checksum, so the file passes the
    // check when loaded and fails only when decoded.
    size_t idat = bytes.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    size_t length = 0;
    // A chunk's length is the four big-endian bytes before its type: 00 00 19 00 reads as 6400.
    // The cast to uint8_t keeps bytes of 0x80 and above from being sign-extended.
    for (size_t i = idat - 4; i < idat; ++i) length = length << 8 | static_cast<uint8_t>(bytes[i]);
    bytes[idat + 4 + length / 2] = static_cast<char>(bytes[idat + 4 + length / 2] ^ 0x10);
    // A PNG checksum covers the type and the body but not the length field, hence the start at
    // "IDAT" and the four extra bytes. It is stored big-endian straight after the body.
    uint32_t crc = libdeflate_crc32(0, &bytes[idat], length + 4);
    for (int i = 0; i < 4; ++i)
        bytes[idat + 4 + length + static_cast<size_t>(i)] = static_cast<char>(crc >> (24 - 8 * i));
    // The temporary stream is flushed and closed at the end of this statement, before FromFile
    // opens the file.
    std::ofstream(file, std::ios::binary) << bytes;

    std::string error;
    auto texture = Texture::FromFile(file, error);
    ASSERT_TRUE(texture) << error;
    EXPECT_EQ(texture->Width(), 40);
    // Capture spans both calls to Surface, so the checks below can tell one message from two.
    testing::internal::CaptureStderr();
    EXPECT_EQ(texture->Surface(), nullptr);
    EXPECT_EQ(texture->Surface(), nullptr);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("damaged.png: not a readable picture (damaged pixel data)"), std::string::npos)
        << said;
    // The search resumes one character past the first match, so it finds a second message if there
    // is one. With no message at all npos + 1 wraps to 0 and this check would pass, so the one
    // above must prove that the first exists.
    EXPECT_EQ(said.find("not a readable", said.find("not a readable") + 1), std::string::npos)
        << "said twice";
}

// One PNG chunk: its length, type, body and CRC.
std::string Chunk(const char* type, const std::string& body) {
    auto big = [](uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    // The type joins the body here because the checksum covers both, while the length counts the
    // body alone. An empty IEND thus comes to 12 bytes: a length of 0, the type and the checksum.
    std::string c = std::string(type, 4) + body;
    return big(static_cast<uint32_t>(body.size())) + c + big(libdeflate_crc32(0, c.data(), c.size()));
}

TEST_F(TextureTest, APictureTooBigForItsDataIsRefusedBeforeItsMemoryIsTaken) {
    // 30,000 × 30,000 paletted pixels (SDL_image's to decode, which would take all 900 MB of them
    // first) from sixteen bytes of compressed data, which could never fill them.
    const std::string header{0, 0, 0x75, 0x30, 0, 0, 0x75, 0x30, 8, 3, 0, 0, 0};
    // Rows of 30,000 index bytes, each with a filter byte, need 900,030,000 bytes, while deflate
    // expands at most about 1032 to 1: some 16,500 bytes from these sixteen. The checksums are
    // right and the palette is present, so the size is what gets it refused.
    const std::string huge = std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) +
                             Chunk("PLTE", std::string(3, '\0')) + Chunk("IDAT", std::string(16, '\0')) +
                             Chunk("IEND", "");
    auto file = _dir.Path() / "huge.png";
    std::ofstream(file, std::ios::binary) << huge;
    std::string error;
    EXPECT_EQ(Texture::FromFile(file, error), nullptr);
    EXPECT_NE(error.find("huge.png: not a readable picture (the pixel data is cut short)"), std::string::npos)
        << error;

    // Put in place of a good picture after its header was read, it is checked again when decoded.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    auto changed = _dir.Path() / "changed.png";
    ASSERT_EQ(IMG_SavePNG(s, changed.string().c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
    // Surface is not called until the file has been swapped, so its first decode meets the huge
    // header rather than the 4 × 4 one read here.
    auto texture = Texture::FromFile(changed, error);
    ASSERT_TRUE(texture) << error;
    std::ofstream(changed, std::ios::binary | std::ios::trunc) << huge;
    testing::internal::CaptureStderr();
    EXPECT_EQ(texture->Surface(), nullptr);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("changed.png: not a readable picture (the pixel data is cut short)"),
              std::string::npos)
        << said;
}

}  // namespace

// A picture file bigger than any the game draws is refused before a byte of it is read: a real PNG
// followed by 64 MiB of nothing (a sparse file, so the test writes almost nothing).
TEST_F(TextureTest, APictureBiggerThanItsLimitIsRefusedUnread) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    auto file = _dir.Path() / "vast.png";
    ASSERT_EQ(IMG_SavePNG(s, file.string().c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
    std::string error;
    // The untouched file must load first, which shows that the refusal below comes from its size
    // and not its contents.
    ASSERT_TRUE(Texture::FromFile(file, error)) << error;
    // One byte over the limit is enough to be refused. Growing the file leaves the valid PNG at
    // its start unchanged.
    std::filesystem::resize_file(file, engine::FileLimits::k_Png + 1);
    EXPECT_FALSE(Texture::FromFile(file, error));
    EXPECT_NE(error.find(file.string() + ": not a readable picture (refused, it is bigger than 64 MiB)"),
              std::string::npos)
        << error;
}
