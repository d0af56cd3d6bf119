// Fuzzes the PNG pictures the game reads (its atlases and icons): a refusal names the file, a picture
// read is of the size its header gives, and whatever the game's own decoder makes of it is what
// SDL_image makes of the same file, pixel for pixel. Every chunk's checksum is put right before the file
// is read, so that changed bytes reach the decoder instead of stopping at the checksum (damaged
// checksums have tests of their own).
#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <vector>

#include <libdeflate.h>

#include "FuzzSupport.h"
#include "engine/render/Texture.h"

namespace skerry_fuzz {

namespace {

uint32_t BigEndian(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// Rewrites the CRC of every whole chunk after the signature.
void MendChecksums(std::vector<uint8_t>& file) {
    for (size_t at = 8; file.size() >= at + 12;) {
        const uint32_t length = BigEndian(&file[at]);
        if (length > file.size() - at - 12) return;
        const uint32_t crc = libdeflate_crc32(0, &file[at + 4], length + 4);
        for (int i = 0; i < 4; ++i) file[at + 8 + length + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
        at += 12 + length;
    }
}

}  // namespace

int FuzzPicture(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    // Pictures are read from files; in memory where there is such a folder.
    static const fs::path s_file = ScratchFolder() / ("skerry-fuzz-picture-" + std::to_string(getpid()) + ".png");
    {
        std::vector<uint8_t> file(data, data + size);
        MendChecksums(file);
        std::ofstream out(s_file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        SKERRY_FUZZ_CHECK(static_cast<bool>(out));
    }
    std::string error;
    auto texture = engine::Texture::FromFile(s_file, error);
    if (!texture) {
        const std::string prefix = s_file.string() + ": not a readable picture (";
        SKERRY_FUZZ_CHECK(error.rfind(prefix, 0) == 0 && error.size() > prefix.size() + 1 && error.back() == ')');
        return 0;
    }
    SKERRY_FUZZ_CHECK(error.empty());
    SKERRY_FUZZ_CHECK(texture->Width() >= 1 && texture->Height() >= 1);
    SDL_Surface* ours = texture->Surface();
    if (!ours) return 0;
    SKERRY_FUZZ_CHECK(ours->w == texture->Width() && ours->h == texture->Height());
    SKERRY_FUZZ_CHECK(ours->format->format == SDL_PIXELFORMAT_RGBA32);
    // Files libpng refuses may still be read here (and the other way round); where both read one,
    // they must agree.
    SDL_Surface* loaded = IMG_Load(s_file.string().c_str());
    SDL_Surface* theirs = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (loaded) SDL_FreeSurface(loaded);
    if (!theirs) return 0;
    SKERRY_FUZZ_CHECK(theirs->w == ours->w && theirs->h == ours->h);
    for (int y = 0; y < ours->h; ++y)
        SKERRY_FUZZ_CHECK(std::memcmp(static_cast<const char*>(ours->pixels) + y * ours->pitch,
                                      static_cast<const char*>(theirs->pixels) + y * theirs->pitch,
                                      static_cast<size_t>(ours->w) * 4) == 0);
    SDL_FreeSurface(theirs);
    return 0;
}

}  // namespace skerry_fuzz
