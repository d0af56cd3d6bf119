// A sprite: a rectangle of a texture with a pivot and a scale in pixels per world unit.
#pragma once

#include <memory>
#include <string>

#include "engine/Math.h"
#include "engine/render/Texture.h"

namespace engine {

class Assets;

// A rectangle in texture pixels, from the top-left corner.
struct IntRect {
    int X = 0, Y = 0, W = 0, H = 0;
    constexpr bool operator==(const IntRect&) const = default;
};

// Edges of a nine-slice sprite in pixels (left, bottom, right, top), which keep their size when the
// sprite is stretched.
struct SpriteBorder {
    int Left = 0, Bottom = 0, Right = 0, Top = 0;
    bool IsEmpty() const { return Left == 0 && Bottom == 0 && Right == 0 && Top == 0; }
};

// Immutable once made; shared by everything that shows it.
class Sprite {
public:
    // `pivot` is normalised from the sprite's bottom-left corner ((0.5, 0.5) is its centre); `ppu` is
    // the sprite's pixels per world unit (> 0).
    Sprite(std::string name, std::shared_ptr<const Texture> texture, IntRect rect, Vec2 pivot, float ppu,
           SpriteBorder border = {});

    // Asset loader: the atlas at `path` (see SpriteAtlas) and, from it, the sprite named like the
    // file ("Atlas/nullSpriteRelease" gives the sprite "nullSpriteRelease"), or its only sprite.
    static std::shared_ptr<Sprite> LoadAsset(Assets& assets, const std::string& path, std::string& error);

    const std::string& Name() const { return _name; }
    const std::shared_ptr<const Texture>& GetTexture() const { return _texture; }
    IntRect Rect() const { return _rect; }
    Vec2 Pivot() const { return _pivot; }
    float PixelsPerUnit() const { return _ppu; }
    SpriteBorder Border() const { return _border; }
    // Width and height in world units at scale 1.
    Vec2 WorldSize() const {
        return {static_cast<float>(_rect.W) / _ppu, static_cast<float>(_rect.H) / _ppu};
    }

private:
    std::string _name;
    std::shared_ptr<const Texture> _texture;
    IntRect _rect;
    Vec2 _pivot;
    float _ppu;
    SpriteBorder _border;
};

}  // namespace engine
