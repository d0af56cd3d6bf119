// Texture loading: the game's own PNGs through PngDecode, any other picture through SDL2_image.
#include "engine/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "engine/Assets.h"
#include "engine/FileLimits.h"
#include "engine/render/PngDecode.h"

namespace engine {

namespace {
// Ids start at 1 and both constructors take the next one, so a texture from a file and one from
// pixels never share an id.
uint64_t s_nextTextureId = 1;
}

Texture::Texture(SDL_Surface* surface)
    : _surface(surface), _width(surface->w), _height(surface->h), _id(s_nextTextureId++) {}

Texture::Texture(std::filesystem::path file, int width, int height)
    : _surface(nullptr), _file(std::move(file)), _width(width), _height(height), _id(s_nextTextureId++) {}

// The surface goes before the memory it may point at. SDL does not free pixels it was handed, so
// `_pixels` needs its own free; it is null when the surface owns its pixels.
Texture::~Texture() {
    if (_surface) SDL_FreeSurface(_surface);
    std::free(_pixels);
}

namespace {

// The whole file, read at its size in one go; false with `why` when it cannot be read or is too big.
bool ReadWhole(const std::filesystem::path& file, std::vector<unsigned char>& data, std::string& why) {
    // Set before anything can fail, so each false return carries a reason; only the size limit
    // replaces it.
    why = "cannot be read";
    std::error_code failed;
    auto size = std::filesystem::file_size(file, failed);
    if (failed) return false;
    if (size > FileLimits::k_Png) {
        why = FileLimits::TooBig(FileLimits::k_Png);
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    data.resize(size);
    // An empty file skips the read and succeeds with no data, which leaves the verdict to
    // CheckPng. A file that shrank since its size was taken gives a short read, which sets the
    // stream's fail state and returns false.
    if (in && size) in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(size));
    return static_cast<bool>(in);
}

}  // namespace

std::shared_ptr<Texture> Texture::FromFile(const std::filesystem::path& file, std::string& error) {
    std::vector<unsigned char> data;
    if (std::string why; !ReadWhole(file, data, why)) {
        error = file.string() + ": not a readable picture (" + why + ")";
        return nullptr;
    }
    int width = 0;
    int height = 0;
    if (std::string why = CheckPng(data, width, height); !why.empty()) {
        error = file.string() + ": not a readable picture (" + why + ")";
        return nullptr;
    }
    return std::shared_ptr<Texture>(new Texture(file, width, height));
}

SDL_Surface* Texture::Surface() const {
    // A failure is remembered, so a broken file is neither read nor reported again on later calls.
    if (_surface || _failed) return _surface;
    std::string why;
    {
        // Read again, the file is checked again: it may have changed since its header was read.
        std::vector<unsigned char> data;
        int width = 0;
        int height = 0;
        if (ReadWhole(_file, data, why)) {
            why = CheckPng(data, width, height);
            if (why.empty() && (width != _width || height != _height))
                why = "its size differs from its header's";
            if (why.empty()) _surface = DecodePng(data, _pixels, why);
        }
    }
    // No surface and no reason means DecodePng left the picture to SDL_image. A reason from any
    // step above skips this fallback.
    if (!_surface && why.empty()) {
        SDL_Surface* loaded = IMG_Load(_file.string().c_str());
        // The conversion makes a new surface that owns its pixels, so the loaded one is freed and
        // `_pixels` plays no part.
        _surface = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
        if (loaded) SDL_FreeSurface(loaded);
        if (!_surface) why = SDL_GetError();
    }
    // IMG_Load opens the file anew, so the size checked above need not be that of the picture it
    // decoded. Callers rely on Width() and Height() matching the surface.
    if (_surface && (_surface->w != _width || _surface->h != _height)) {
        SDL_FreeSurface(_surface);
        _surface = nullptr;
        std::free(_pixels);
        _pixels = nullptr;
        why = "its size differs from its header's";
    }
    if (!_surface) {
        _failed = true;
        std::fprintf(stderr, "skerry: %s: not a readable picture (%s)\n", _file.string().c_str(),
                     why.c_str());
        return nullptr;
    }
    return _surface;
}

void Texture::ReleasePixels() const {
    // Without a file, the surface is the only copy of the pixels and must stay.
    if (_file.empty() || !_surface) return;
    SDL_FreeSurface(_surface);
    _surface = nullptr;
    std::free(_pixels);
    _pixels = nullptr;
}

std::shared_ptr<Texture> Texture::LoadAsset(Assets& assets, const std::string& path, std::string& error) {
    std::filesystem::path file = assets.Resolve(path, {"", ".png"}, error);
    if (file.empty()) return nullptr;
    return FromFile(file, error);
}

std::shared_ptr<Texture> Texture::FromPixels(int width, int height, const std::vector<uint8_t>& rgba) {
    if (width < 1 || height < 1 ||
        rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    // `rgba` is tightly packed while SDL chooses the surface's pitch, so rows are copied one by
    // one: at width 3, row 2 starts at byte 24 of `rgba` but at twice the pitch in the surface.
    for (int y = 0; y < height; ++y)
        std::memcpy(static_cast<uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch,
                    rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4,
                    static_cast<size_t>(width) * 4);
    return std::shared_ptr<Texture>(new Texture(s));
}

}  // namespace engine
