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
// texture serves a window, an off-screen target and none at all alike. A texture read from a file
// knows its size from the file's header and decodes its pixels only when something first asks for
// them, so a run that draws nothing never holds them.
class Texture {
public:
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Asset loader: `path` names a PNG with or without its extension ("Atlas/Islands.png").
    static std::shared_ptr<Texture> LoadAsset(Assets& assets, const std::string& path, std::string& error);
    // Reads a PNG file's header and checks every chunk of it (without decoding the pixels); null with
    // `error` ("file: reason") when it is not a whole PNG file.
    static std::shared_ptr<Texture> FromFile(const std::filesystem::path& file, std::string& error);
    // Wraps `rgba` (width × height × 4 bytes, rows top to bottom); null if the size does not match.
    static std::shared_ptr<Texture> FromPixels(int width, int height, const std::vector<uint8_t>& rgba);

    int Width() const { return _width; }
    int Height() const { return _height; }
    // Unique for the whole run, never reused: renderers key their device copies by it.
    uint64_t Id() const { return _id; }
    // The pixels as an SDL surface in SDL_PIXELFORMAT_RGBA32, decoded on the first call. Owned by
    // the texture; do not free. Null when the file's pixels cannot be decoded after all (said once on
    // stderr, naming the file): whatever uses them then draws nothing.
    SDL_Surface* Surface() const;
    // True once the pixels are in memory.
    bool Decoded() const { return _surface != nullptr; }
    // Frees the decoded pixels of a texture read from a file; the next Surface() decodes them again.
    // Does nothing to a texture made from pixels, which has no file to decode. Invalidates every
    // pointer Surface() gave.
    void ReleasePixels() const;

private:
    explicit Texture(SDL_Surface* surface);
    Texture(std::filesystem::path file, int width, int height);

    mutable SDL_Surface* _surface;
    mutable unsigned char* _pixels = nullptr;  // malloc'd memory _surface points at, when decoded here
    std::filesystem::path _file;               // where undecoded pixels are read from
    mutable bool _failed = false;
    int _width;
    int _height;
    uint64_t _id;
};

}  // namespace engine
