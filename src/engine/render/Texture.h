// A picture in memory (straight-alpha RGBA, 8 bits a channel) that sprites cut their rectangles from.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct SDL_Surface;

namespace engine {

class Assets;

// Textures hold pixels only; each renderer makes its own device copy on first use, so one loaded
// texture serves a window, an off-screen target and none at all alike.
class Texture {
public:
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Asset loader: `path` names a PNG with or without its extension ("Atlas/Islands.png").
    static std::shared_ptr<Texture> LoadAsset(Assets& assets, const std::string& path, std::string& error);
    // Reads a PNG file; null with `error` ("file: reason") when it cannot be read or decoded.
    static std::shared_ptr<Texture> FromFile(const std::filesystem::path& file, std::string& error);
    // Wraps `rgba` (width × height × 4 bytes, rows top to bottom); null if the size does not match.
    static std::shared_ptr<Texture> FromPixels(int width, int height, const std::vector<uint8_t>& rgba);

    int Width() const { return _width; }
    int Height() const { return _height; }
    // Unique for the whole run, never reused: renderers key their device copies by it.
    uint64_t Id() const { return _id; }
    // The pixels as an SDL surface in SDL_PIXELFORMAT_RGBA32. Owned by the texture; do not free.
    SDL_Surface* Surface() const { return _surface; }

private:
    explicit Texture(SDL_Surface* surface);

    SDL_Surface* _surface;
    int _width;
    int _height;
    uint64_t _id;
};

}  // namespace engine
