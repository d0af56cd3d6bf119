#include "engine/render/PngDecode.h"

#include <SDL.h>
#include <libdeflate.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

uint32_t BigEndian(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

#if defined(__SSE2__)
__m128i Load4(const unsigned char* p) {
    int v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
}
void Store4(unsigned char* p, __m128i v) {
    int x = _mm_cvtsi128_si32(v);
    std::memcpy(p, &x, 4);
}
#endif

// Undoes one row's filter in place: `row` holds the filtered bytes, `up` the row above once
// unfiltered (null for the first row). Four bytes a pixel; Sub, Average and Paeth run a pixel at a
// time, as each pixel depends on the one before it.
void Unfilter(int filter, const unsigned char* in, unsigned char* out, const unsigned char* up,
              size_t bytes) {
    switch (filter) {
        case 0:
            std::memmove(out, in, bytes);
            return;
        case 2:
            if (!up) {
                std::memmove(out, in, bytes);
                return;
            }
            for (size_t i = 0; i < bytes; ++i) out[i] = static_cast<unsigned char>(in[i] + up[i]);
            return;
        default:
            break;
    }
#if defined(__SSE2__)
    static const unsigned char k_Zeros[4] = {0, 0, 0, 0};
    const __m128i zero = _mm_setzero_si128();
    __m128i a = zero;  // the pixel to the left, 16 bits a channel
    __m128i c = zero;  // the pixel above-left
    for (size_t i = 0; i < bytes; i += 4) {
        __m128i x = _mm_unpacklo_epi8(Load4(in + i), zero);
        __m128i b = _mm_unpacklo_epi8(Load4(up ? up + i : k_Zeros), zero);
        __m128i pred;
        if (filter == 1) {
            pred = a;
        } else if (filter == 3) {
            pred = _mm_srli_epi16(_mm_add_epi16(a, b), 1);
        } else {
            // Paeth: the one of left, above and above-left nearest to left + above - above-left,
            // ties in that order.
            __m128i pa = _mm_sub_epi16(b, c);
            __m128i pb = _mm_sub_epi16(a, c);
            __m128i pc = _mm_add_epi16(pa, pb);
            pa = _mm_max_epi16(pa, _mm_sub_epi16(zero, pa));
            pb = _mm_max_epi16(pb, _mm_sub_epi16(zero, pb));
            pc = _mm_max_epi16(pc, _mm_sub_epi16(zero, pc));
            __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
            __m128i notB = _mm_cmpgt_epi16(pb, pc);
            __m128i bc = _mm_or_si128(_mm_and_si128(notB, c), _mm_andnot_si128(notB, b));
            pred = _mm_or_si128(_mm_and_si128(notA, bc), _mm_andnot_si128(notA, a));
        }
        __m128i v = _mm_and_si128(_mm_add_epi16(x, pred), _mm_set1_epi16(0xff));
        Store4(out + i, _mm_packus_epi16(v, zero));
        a = v;
        c = b;
    }
#else
    for (size_t i = 0; i < bytes; ++i) {
        int a = i >= 4 ? out[i - 4] : 0;
        int b = up ? up[i] : 0;
        int c = up && i >= 4 ? up[i - 4] : 0;
        int pred = a;
        if (filter == 3) {
            pred = (a + b) >> 1;
        } else if (filter == 4) {
            int pa = std::abs(b - c);
            int pb = std::abs(a - c);
            int pc = std::abs(a + b - 2 * c);
            pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        }
        out[i] = static_cast<unsigned char>(in[i] + pred);
    }
#endif
}

}  // namespace

std::string CheckPng(const std::vector<unsigned char>& data, int& width, int& height) {
    static constexpr std::array<unsigned char, 8> k_Signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (data.size() < 8 || !std::equal(k_Signature.begin(), k_Signature.end(), data.begin()))
        return "not a PNG file";
    size_t at = 8;
    bool first = true;
    uint64_t pixelBytes = 0;  // the fewest bytes the pixels can take, filters and interlacing aside
    uint64_t packed = 0;
    while (true) {
        if (data.size() - at < 12) return "the file is cut short";
        uint32_t length = BigEndian(&data[at]);
        if (length > data.size() - at - 12) return "the file is cut short";
        const unsigned char* type = &data[at + 4];
        uint32_t crc = libdeflate_crc32(0, type, length + 4);
        if (crc != BigEndian(&data[at + 8 + length])) return "a damaged chunk (its checksum does not match)";
        bool ihdr = std::memcmp(type, "IHDR", 4) == 0;
        if (first != ihdr) return first ? "no IHDR header chunk" : "a second IHDR chunk";
        if (ihdr) {
            if (length < 13) return "a short IHDR header chunk";
            uint32_t w = BigEndian(type + 4);
            uint32_t h = BigEndian(type + 8);
            if (w < 1 || h < 1 || w > 32768 || h > 32768) return "a picture size out of range";
            width = static_cast<int>(w);
            height = static_cast<int>(h);
            const unsigned char colour = type[13];
            const unsigned channels = colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
            pixelBytes = (uint64_t{w} * h * type[12] * channels + 7) / 8;
        }
        if (std::memcmp(type, "IDAT", 4) == 0) packed += length;
        first = false;
        at += 12 + length;
        if (std::memcmp(type, "IEND", 4) != 0) continue;
        // Deflate makes at most about 1,032 bytes of each byte it reads: a header asking for more than
        // its data could ever fill is refused before a decoder takes the picture's memory.
        if (pixelBytes / 1100 > packed + 1) return "the pixel data is cut short";
        return "";
    }
}

SDL_Surface* DecodePng(const std::vector<unsigned char>& data, unsigned char*& owned, std::string& why) {
    owned = nullptr;
    size_t at = 8;
    uint32_t w = 0;
    uint32_t h = 0;
    int channels = 0;
    // The compressed stream: the one IDAT chunk where it lies, or several joined (sized first, so
    // the copy never grows by doubling).
    std::vector<unsigned char> joined;
    const unsigned char* packed = nullptr;
    size_t packedSize = 0;
    int idats = 0;
    while (true) {
        if (data.size() < at || data.size() - at < 12) {
            why = "the file is cut short";
            return nullptr;
        }
        uint32_t length = BigEndian(&data[at]);
        if (length > data.size() - at - 12) {
            why = "the file is cut short";
            return nullptr;
        }
        const unsigned char* type = &data[at + 4];
        const unsigned char* body = type + 4;
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (length < 13) {
                why = "a short IHDR header chunk";
                return nullptr;
            }
            w = BigEndian(body);
            h = BigEndian(body + 4);
            // 8 bits a channel, RGB (2) or RGBA (6), deflate, the five filters, not interlaced.
            bool plain = body[8] == 8 && (body[9] == 2 || body[9] == 6) && body[10] == 0 && body[11] == 0 &&
                         body[12] == 0;
            if (!plain || w < 1 || h < 1 || w > 32768 || h > 32768) return nullptr;
            channels = body[9] == 6 ? 4 : 3;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            if (++idats == 1) packed = body;
            packedSize += length;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        } else if (!(type[0] & 0x20) || std::memcmp(type, "tRNS", 4) == 0 ||
                   std::memcmp(type, "gAMA", 4) == 0 || std::memcmp(type, "sRGB", 4) == 0 ||
                   std::memcmp(type, "iCCP", 4) == 0 || std::memcmp(type, "cHRM", 4) == 0 ||
                   std::memcmp(type, "sBIT", 4) == 0) {
            // A chunk that could change the pixels (or one this decoder does not know it may skip).
            return nullptr;
        }
        at += 12 + length;
    }
    if (channels == 0) return nullptr;
    if (idats > 1) {
        joined.reserve(packedSize);
        for (size_t c = 8; c < at; c += 12 + BigEndian(&data[c]))
            if (std::memcmp(&data[c + 4], "IDAT", 4) == 0)
                joined.insert(joined.end(), &data[c + 8], &data[c + 8] + BigEndian(&data[c]));
        packed = joined.data();
    }
    const size_t inBytes = size_t{w} * static_cast<size_t>(channels);
    const size_t outBytes = size_t{w} * 4;
    const size_t filtered = (inBytes + 1) * h;
    // The filtered rows are inflated into the pixels' own memory and unfiltered in place: each row
    // lands at or before where it was read from, so one buffer and one pass of fresh pages serve.
    const size_t bufferBytes = std::max(filtered, outBytes * h);
    owned = static_cast<unsigned char*>(std::malloc(bufferBytes));
    libdeflate_decompressor* inflater = owned ? libdeflate_alloc_decompressor() : nullptr;
    if (!inflater) {
        std::free(owned);
        owned = nullptr;
        why = "out of memory";
        return nullptr;
    }
    unsigned char* raw = owned + (bufferBytes - filtered);
    libdeflate_result r = libdeflate_zlib_decompress(inflater, packed, packedSize, raw, filtered, nullptr);
    libdeflate_free_decompressor(inflater);
    if (r != LIBDEFLATE_SUCCESS) {
        std::free(owned);
        owned = nullptr;
        why = r == LIBDEFLATE_SHORT_OUTPUT ? "the pixel data is cut short" : "damaged pixel data";
        return nullptr;
    }
    std::vector<unsigned char> rgb;
    if (channels == 3) rgb.resize(size_t{w} * 4 * 2);
    const unsigned char* up = nullptr;
    for (uint32_t y = 0; y < h; ++y) {
        const unsigned char* in = raw + y * (inBytes + 1);
        unsigned char* out = owned + y * outBytes;
        if (in[0] > 4) {
            std::free(owned);
            owned = nullptr;
            why = "damaged pixel data (an unknown row filter)";
            return nullptr;
        }
        if (channels == 4) {
            Unfilter(in[0], in + 1, out, up, outBytes);
            up = out;
            continue;
        }
        // An RGB row is widened to four bytes a pixel in a spare row (two take turns: this one and
        // the one above) and unfiltered there, the fourth byte riding along unused; then set opaque.
        unsigned char* spare = rgb.data() + (y % 2) * outBytes;
        for (uint32_t x = 0; x < w; ++x) {
            std::memcpy(spare + 4 * x, in + 1 + 3 * x, 3);
            spare[4 * x + 3] = 0;
        }
        const unsigned char* spareUp = y ? rgb.data() + ((y + 1) % 2) * outBytes : nullptr;
        Unfilter(in[0], spare, spare, spareUp, outBytes);
        for (uint32_t x = 0; x < w; ++x) {
            std::memcpy(out + 4 * x, spare + 4 * x, 3);
            out[4 * x + 3] = 255;
        }
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(owned, static_cast<int>(w), static_cast<int>(h), 32,
                                                        static_cast<int>(outBytes), SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        std::free(owned);
        owned = nullptr;
        why = "out of memory";
    }
    return s;
}

}  // namespace engine
