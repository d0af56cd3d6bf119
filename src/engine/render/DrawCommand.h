// One thing to draw this frame: a textured quad or a run of text, already placed on the screen.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/Math.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace engine {

// A 2-D affine map from a local plane to screen pixels: p ↦ Origin + X·p.x + Y·p.y.
struct Affine2 {
    Vec2 Origin;
    Vec2 X{1, 0};
    Vec2 Y{0, 1};
    Vec2 Apply(Vec2 p) const { return Origin + X * p.x + Y * p.y; }
    // Maps a direction (no translation).
    Vec2 ApplyVector(Vec2 v) const { return X * v.x + Y * v.y; }
    // `this` after `inner`: first inner, then this.
    Affine2 operator*(const Affine2& inner) const {
        return {Apply(inner.Origin), ApplyVector(inner.X), ApplyVector(inner.Y)};
    }
    float Determinant() const { return X.x * Y.y - X.y * Y.x; }
    bool operator==(const Affine2& o) const {
        return Origin.x == o.Origin.x && Origin.y == o.Origin.y && X.x == o.X.x && X.y == o.X.y &&
               Y.x == o.Y.x && Y.y == o.Y.y;
    }
    // The inverse map; false when it does not exist (a collapsed scale).
    bool Inverse(Affine2& out) const;
    static Affine2 Translation(Vec2 t) { return {t, {1, 0}, {0, 1}}; }
};

// A rectangle in a local plane: its top-left corner and size (y grows downwards).
struct LocalRect {
    float X = 0, Y = 0, W = 0, H = 0;
    constexpr bool operator==(const LocalRect&) const = default;
    bool Contains(Vec2 p) const { return p.x >= X && p.x <= X + W && p.y >= Y && p.y <= Y + H; }
};

enum class TextAlign {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// The rectangle `Rect` of the local plane is drawn through `ToScreen`. For a quad, the texture's
// `Source` rectangle (or plain white when there is no texture) fills it; mirrored and rotated maps are
// fine, skewed ones are drawn as their nearest rectangle. For text, the text is laid out inside it.
struct DrawCommand {
    enum class Kind { Quad, Text };
    Kind Type = Kind::Quad;
    std::shared_ptr<const Texture> Tex;
    IntRect Source;
    LocalRect Rect{0, 0, 1, 1};
    Affine2 ToScreen;
    Rgba Color;
    float HitBlend = 0;    // see k_HitEffectBlend
    float Brightness = 0;  // see k_Brightness
    // Its size or colour changes from frame to frame (a particle): the renderer keeps no copy of it.
    bool Transient = false;

    std::string Text;
    float FontSize = 24;  // logical pixels
    TextAlign Align = TextAlign::MiddleCenter;

    // The same picture: same texture object, rectangles, placement, colour, effects and text.
    bool operator==(const DrawCommand& o) const;
    // Equal commands hash equally; used to spot what stayed the same between frames.
    uint64_t Hash() const;
};

}  // namespace engine
