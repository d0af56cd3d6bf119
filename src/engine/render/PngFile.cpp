// PNG encoding: rows stored unfiltered, compressed in one piece by libdeflate at its fastest level.
#include "engine/render/PngFile.h"

#include <SDL.h>
#include <libdeflate.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace engine {

namespace {

// Below PNG's limit of 2^31 - 1 bytes a chunk; a larger stream is split over several IDAT chunks.
constexpr size_t k_MaxChunk = size_t{1} << 30;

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

PngRows::PngRows() = default;

PngRows::~PngRows() {
    if (_compressor) libdeflate_free_compressor(_compressor);
}

bool PngRows::Resize(int width, int height) {
    if (width < 1 || height < 1) return false;
    size_t need = (static_cast<size_t>(width) * 4 + 1) * static_cast<size_t>(height);
    if (need > _capacity) {
        // Not zeroed: every byte encoded is written first, by the reader of the pixels and here.
        _bytes.reset(new (std::nothrow) unsigned char[need]);
        _capacity = _bytes ? need : 0;
        if (!_bytes) return false;
    }
    _width = width;
    _height = height;
    return true;
}

bool PngRows::Encode(int width, int height, std::string& out, std::string& error) {
    out.clear();
    if (width < 1 || height < 1 || width > _width || height > _height) {
        error = "the picture is larger than the room for its rows";
        return false;
    }
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    const size_t stride = rowBytes + 1;
    const size_t roomStride = static_cast<size_t>(Pitch());
    unsigned char* bytes = _bytes.get();
    for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
        // Rows only ever move towards the start, so going down the picture never overwrites one unread.
        if (stride != roomStride) std::memmove(bytes + y * stride + 1, bytes + y * roomStride + 1, rowBytes);
        // Filter None: libdeflate's fastest level finds the long runs of a game's picture (sea, panels,
        // rows repeating the row above) in the pixels themselves, faster and smaller than after a filter.
        bytes[y * stride] = 0;
    }
    const size_t rawSize = stride * static_cast<size_t>(height);
    if (!_compressor) _compressor = libdeflate_alloc_compressor(1);
    if (!_compressor) {
        error = "out of memory for the PNG writer";
        return false;
    }
    const size_t bound = libdeflate_zlib_compress_bound(_compressor, rawSize);
    if (bound > _packedCapacity) {
        _packed.reset(new (std::nothrow) unsigned char[bound]);
        _packedCapacity = _packed ? bound : 0;
        if (!_packed) {
            error = "out of memory for the PNG writer";
            return false;
        }
    }
    const size_t packedSize = libdeflate_zlib_compress(_compressor, bytes, rawSize, _packed.get(), bound);
    if (packedSize == 0) {
        error = "the compressed picture did not fit its buffer";
        return false;
    }

    out.reserve(8 + 25 + packedSize + 12 * (packedSize / k_MaxChunk + 1) + 12);
    out.append("\x89PNG\r\n\x1a\n", 8);
    unsigned char header[13];
    const auto w = static_cast<uint32_t>(width);
    const auto h = static_cast<uint32_t>(height);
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
    for (size_t at = 0; at < packedSize; at += k_MaxChunk)
        PutChunk(out, "IDAT", _packed.get() + at, std::min(k_MaxChunk, packedSize - at));
    PutChunk(out, "IEND", nullptr, 0);
    return true;
}

bool EncodePng(const SDL_Surface& picture, std::string& out, std::string& error) {
    if (!picture.format || picture.format->format != SDL_PIXELFORMAT_RGBA32 || picture.w < 1 ||
        picture.h < 1) {
        error = "the picture is not an RGBA picture";
        return false;
    }
    PngRows rows;
    if (!rows.Resize(picture.w, picture.h)) {
        error = "out of memory for the PNG writer";
        return false;
    }
    const size_t rowBytes = static_cast<size_t>(picture.w) * 4;
    for (int y = 0; y < picture.h; ++y)
        std::memcpy(
            rows.Pixels() + static_cast<ptrdiff_t>(y) * rows.Pitch(),
            static_cast<const unsigned char*>(picture.pixels) + static_cast<ptrdiff_t>(y) * picture.pitch,
            rowBytes);
    return rows.Encode(picture.w, picture.h, out, error);
}

}  // namespace engine
