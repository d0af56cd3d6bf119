// Texture loading through SDL2_image.
#include "engine/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "engine/Assets.h"

namespace engine {

namespace {
uint64_t s_nextTextureId = 1;
}

Texture::Texture(SDL_Surface* surface)
    : _surface(surface), _width(surface->w), _height(surface->h), _id(s_nextTextureId++) {}

Texture::~Texture() {
    SDL_FreeSurface(_surface);
}

std::shared_ptr<Texture> Texture::FromFile(const std::filesystem::path& file, std::string& error) {
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    if (!loaded) {
        error = file.string() + ": not a readable picture (" + IMG_GetError() + ")";
        return nullptr;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        error = file.string() + ": cannot be converted to RGBA (" + SDL_GetError() + ")";
        return nullptr;
    }
    return std::shared_ptr<Texture>(new Texture(rgba));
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
    for (int y = 0; y < height; ++y)
        std::memcpy(static_cast<uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch,
                    rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4,
                    static_cast<size_t>(width) * 4);
    return std::shared_ptr<Texture>(new Texture(s));
}

}  // namespace engine
