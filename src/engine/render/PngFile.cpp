// PNG encoding: rows stored unfiltered, compressed in one piece by libdeflate at its fastest level.
#include "engine/render/PngFile.h"

#include <SDL.h>
#include <libdeflate.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace engine {

namespace {

// Below PNG's limit of 2^31 - 1 bytes a chunk; a larger stream is split over several IDAT chunks.
constexpr size_t k_maxChunk = size_t{1} << 30;

void Put32(std::string& out, uint32_t v) {
    const char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
    out.append(b, 4);
}

void PutChunk(std::string& out, const char* type, const unsigned char* data, size_t size) {
    Put32(out, static_cast<uint32_t>(size));
    size_t start = out.size();
    out.append(type, 4);
    if (size) out.append(reinterpret_cast<const char*>(data), size);
    Put32(out, libdeflate_crc32(0, out.data() + start, size + 4));
}

}  // namespace

bool EncodePng(const SDL_Surface& picture, std::string& out, std::string& error) {
    if (!picture.format || picture.format->format != SDL_PIXELFORMAT_RGBA32 || picture.w < 1 ||
        picture.h < 1) {
        error = "the picture is not an RGBA picture";
        return false;
    }
    out.clear();
    const size_t rowBytes = static_cast<size_t>(picture.w) * 4;
    const size_t stride = rowBytes + 1;
    const size_t rawSize = stride * static_cast<size_t>(picture.h);
    // Unfiltered rows: libdeflate's fastest level finds the long runs of a game's picture (sea, panels,
    // rows repeating the row above) in the pixels themselves, faster and smaller than after a filter.
    auto raw = std::make_unique_for_overwrite<unsigned char[]>(rawSize);
    for (int y = 0; y < picture.h; ++y) {
        unsigned char* row = raw.get() + static_cast<size_t>(y) * stride;
        row[0] = 0;
        std::memcpy(
            row + 1,
            static_cast<const unsigned char*>(picture.pixels) + static_cast<ptrdiff_t>(y) * picture.pitch,
            rowBytes);
    }
    std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)> compressor(
        libdeflate_alloc_compressor(1), libdeflate_free_compressor);
    if (!compressor) {
        error = "out of memory for the PNG writer";
        return false;
    }
    const size_t bound = libdeflate_zlib_compress_bound(compressor.get(), rawSize);
    auto packed = std::make_unique_for_overwrite<unsigned char[]>(bound);
    const size_t packedSize =
        libdeflate_zlib_compress(compressor.get(), raw.get(), rawSize, packed.get(), bound);
    if (packedSize == 0) {
        error = "the compressed picture did not fit its buffer";
        return false;
    }
    raw.reset();

    out.reserve(8 + 25 + packedSize + 12 * (packedSize / k_maxChunk + 1) + 12);
    out.append("\x89PNG\r\n\x1a\n", 8);
    unsigned char header[13];
    const auto w = static_cast<uint32_t>(picture.w);
    const auto h = static_cast<uint32_t>(picture.h);
    for (int i = 0; i < 4; ++i) {
        header[i] = static_cast<unsigned char>(w >> (24 - 8 * i));
        header[4 + i] = static_cast<unsigned char>(h >> (24 - 8 * i));
    }
    header[8] = 8;   // bits a channel
    header[9] = 6;   // RGBA
    header[10] = 0;  // deflate
    header[11] = 0;  // the adaptive filters (here always None)
    header[12] = 0;  // not interlaced
    PutChunk(out, "IHDR", header, sizeof header);
    for (size_t at = 0; at < packedSize; at += k_maxChunk)
        PutChunk(out, "IDAT", packed.get() + at, std::min(k_maxChunk, packedSize - at));
    PutChunk(out, "IEND", nullptr, 0);
    return true;
}

}  // namespace engine
