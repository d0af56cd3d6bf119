// Encoding pictures as PNG, tuned for speed over size.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

struct SDL_Surface;
struct libdeflate_compressor;

namespace engine {

// A picture's rows as a PNG holds them before compression (one filter byte, then the row's RGBA
// pixels), so a renderer reads its pixels straight into them. Kept from one picture to the next, its
// memory is not paged in afresh for each.
class PngRows {
public:
    PngRows();
    ~PngRows();
    PngRows(const PngRows&) = delete;
    PngRows& operator=(const PngRows&) = delete;

    // Room for `width` × `height` RGBA pixels (keeping what it already has when large enough); false
    // when out of memory.
    bool Resize(int width, int height);
    int Width() const { return _width; }
    int Height() const { return _height; }
    // Where the first pixel goes; rows start Pitch() bytes apart.
    unsigned char* Pixels() { return _bytes.get() + 1; }
    int Pitch() const { return _width * 4 + 1; }

    // Encodes the top-left `width` × `height` pixels (at most the room's size) into `out` as an 8-bit
    // RGBA PNG, ready for WriteOutputFile; the rows are moved together first when `width` is
    // narrower. Unfiltered rows compressed at libdeflate's fastest level: a 540 × 960 screenshot
    // costs about 4 ms and about as many bytes as zlib's fastest level with a filter. False with
    // `error` ("reason", without a file's name) on failure.
    bool Encode(int width, int height, std::string& out, std::string& error);

private:
    std::unique_ptr<unsigned char[]> _bytes;
    size_t _capacity = 0;
    std::unique_ptr<unsigned char[]> _packed;
    size_t _packedCapacity = 0;
    libdeflate_compressor* _compressor = nullptr;
    int _width = 0;
    int _height = 0;
};

// Encodes `picture` (SDL_PIXELFORMAT_RGBA32) as PngRows::Encode does, through rows of its own.
bool EncodePng(const SDL_Surface& picture, std::string& out, std::string& error);

}  // namespace engine
