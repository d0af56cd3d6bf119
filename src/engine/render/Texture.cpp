// Texture loading through SDL2_image.
#include "engine/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <zlib.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/Assets.h"

namespace engine {

namespace {
uint64_t s_nextTextureId = 1;
}

Texture::Texture(SDL_Surface* surface)
    : _surface(surface), _width(surface->w), _height(surface->h), _id(s_nextTextureId++) {}

Texture::Texture(std::filesystem::path file, int width, int height)
    : _surface(nullptr), _file(std::move(file)), _width(width), _height(height), _id(s_nextTextureId++) {}

Texture::~Texture() {
    if (_surface) SDL_FreeSurface(_surface);
}

namespace {

uint32_t BigEndian(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// Walks the chunks of a PNG file: the signature, IHDR first (giving the size), every chunk's CRC,
// IEND last. Empty when whole, else the reason.
std::string CheckPng(const std::vector<unsigned char>& data, int& width, int& height) {
    static constexpr std::array<unsigned char, 8> k_signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (data.size() < 8 || !std::equal(k_signature.begin(), k_signature.end(), data.begin()))
        return "not a PNG file";
    size_t at = 8;
    bool first = true;
    while (true) {
        if (data.size() - at < 12) return "the file is cut short";
        uint32_t length = BigEndian(&data[at]);
        if (length > data.size() - at - 12) return "the file is cut short";
        const unsigned char* type = &data[at + 4];
        uint32_t crc = static_cast<uint32_t>(crc32(0, type, length + 4));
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
        }
        first = false;
        at += 12 + length;
        if (std::memcmp(type, "IEND", 4) == 0) return "";
    }
}

}  // namespace

std::shared_ptr<Texture> Texture::FromFile(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> data;
    if (in) data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) {
        error = file.string() + ": not a readable picture (cannot be read)";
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
    if (_surface || _failed) return _surface;
    SDL_Surface* loaded = IMG_Load(_file.string().c_str());
    SDL_Surface* rgba = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (loaded) SDL_FreeSurface(loaded);
    if (rgba && (rgba->w != _width || rgba->h != _height)) {
        SDL_FreeSurface(rgba);
        rgba = nullptr;
        SDL_SetError("its size differs from its header's");
    }
    if (!rgba) {
        _failed = true;
        std::fprintf(stderr, "skerry: %s: not a readable picture (%s)\n", _file.string().c_str(),
                     SDL_GetError());
        return nullptr;
    }
    _surface = rgba;
    return _surface;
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
