// Reads a generated atlas (index and texture) the way the engine will, for the art tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace artgen_test {

struct SpriteEntry {
    int X = 0, Y = 0, W = 0, H = 0;
    double PivotX = 0, PivotY = 0;
    int Ppu = 0;
};

struct LoadedAtlas {
    std::string Texture;  // as named by the index
    std::map<std::string, SpriteEntry> Sprites;
    int Width = 0, Height = 0;
    int FileChannels = 0;            // channels stored in the PNG itself
    std::vector<std::uint8_t> Rgba;  // Width x Height straight RGBA

    const std::uint8_t* Pixel(int x, int y) const { return &Rgba[(static_cast<size_t>(y) * Width + x) * 4]; }
    // Pixel of a sprite in its own coordinates (origin top-left of its rect).
    const std::uint8_t* SpritePixel(const SpriteEntry& s, int x, int y) const {
        return Pixel(s.X + x, s.Y + y);
    }
};

// The atlases the game and its scenes load.
const std::vector<std::string>& AtlasNames();

std::filesystem::path AtlasDir();

// Loads Atlas/NAME.json and the PNG it names; fails the current test on any problem.
LoadedAtlas LoadAtlas(const std::filesystem::path& dir, const std::string& name);

}  // namespace artgen_test
