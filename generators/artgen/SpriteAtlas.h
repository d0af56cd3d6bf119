// A named set of sprites that is packed into one texture and written as NAME.png + NAME.json.
#pragma once

#include "Paint.h"

#include <filesystem>
#include <string>
#include <vector>

namespace artgen {

struct SpriteImage {
    std::string Name;
    Surface Image;
    // Normalised from the sprite's bottom-left corner: (0.5, 0.5) is the centre.
    double PivotX = 0.5;
    double PivotY = 0.5;
    // Pixels of this image per world unit.
    int Ppu = 100;
};

struct PackedRect {
    int X = 0, Y = 0, W = 0, H = 0;
};

class SpriteAtlas {
public:
    explicit SpriteAtlas(std::string name) : _name(std::move(name)) {}

    const std::string& Name() const { return _name; }
    const std::vector<SpriteImage>& Sprites() const { return _sprites; }

    // Adds a sprite; names must be unique within the atlas (throws otherwise).
    void Add(const std::string& name, Surface image, double pivotX, double pivotY, int ppu);

    // Packs every sprite and writes NAME.png and NAME.json into dir. Throws on I/O failure.
    void Write(const std::filesystem::path& dir) const;

private:
    std::string _name;
    std::vector<SpriteImage> _sprites;
};

// Shelf packing of w x h boxes: each box owns padding / 2 pixels on every side, so neighbours
// stay `padding` apart and edges can be extruded into that margin. Picks the smallest power-of-two texture
// (squarer on ties) and returns the rects in input order. Sorting is by height, then width,
// then input index, so equal inputs always give equal layouts.
std::vector<PackedRect> PackShelves(const std::vector<PackedRect>& sizes, int padding, int& textureWidth,
                                    int& textureHeight);

// Writes a premultiplied ARGB image as straight RGBA PNG; colours of fully transparent pixels
// next to visible ones are bled outwards so filtered edges do not darken.
void WriteStraightPng(cairo_surface_t* surface, const std::filesystem::path& path);

}  // namespace artgen
