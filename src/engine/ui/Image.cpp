// Image drawing: simple, nine-slice and filled.
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/UiRect.h"

namespace engine {

namespace {

// Turns one interface picture into draw commands: a single one for a plain, stretched or partly
// filled rectangle, and up to nine for a bordered sprite. Emit first drops pictures that would
// show nothing, then takes a command from Base with the transform, tinted colour and material
// values set. Each drawing mode adds its own destination rectangle, and its source area when there
// is a sprite.
DrawCommand Base(const Image& image, const UiFrame& frame, float alpha) {
    DrawCommand c;
    c.ToScreen = frame.ToScreen;
    c.Color = image.Color;
    c.Color.a *= alpha;
    c.Color.r *= image.Shade;
    c.Color.g *= image.Shade;
    c.Color.b *= image.Shade;
    const Material* m = image.GetMaterial().get();
    c.HitBlend = EffectiveFloat(nullptr, m, k_HitEffectBlend);
    c.Brightness = EffectiveFloat(nullptr, m, k_Brightness);
    return c;
}

}  // namespace

void Image::Emit(const UiFrame& frame, float alpha, std::vector<DrawCommand>& out) const {
    const LocalRect& r = frame.Rect;
    if (r.W <= 0 || r.H <= 0 || Color.a * alpha <= 0) return;
    DrawCommand c = Base(*this, frame, alpha);
    if (_sprite) {
        c.Tex = _sprite->GetTexture();
        c.Source = _sprite->Rect();
    }

    if (Type == Kind::Filled) {
        float fill = std::clamp(FillAmount, 0.0f, 1.0f);
        if (fill <= 0) return;
        c.Rect = {r.X, r.Y, r.W * fill, r.H};
        // The source shrinks with the rectangle, so the bar is cut off rather than squeezed. A
        // 10-pixel sprite at fill 0.04 rounds to 0 and is raised to 1, which keeps the source from
        // being empty.
        if (_sprite)
            c.Source.W = std::max(1, static_cast<int>(std::lround(static_cast<float>(c.Source.W) * fill)));
        out.push_back(std::move(c));
        return;
    }
    if (Type == Kind::Simple || !_sprite || _sprite->Border().IsEmpty()) {
        c.Rect = r;
        out.push_back(std::move(c));
        return;
    }

    // Nine slices: one sprite pixel per interface pixel at the edges, shrunk together if the rectangle
    // is too small for them.
    IntRect s = _sprite->Rect();
    SpriteBorder b = _sprite->Border();
    // Borders of 20 and 20 in a rectangle 30 wide give kx = 0.75, so each edge is drawn 15 wide
    // and the middle gets no width. The inner max avoids dividing by zero when only the other axis
    // has borders.
    float kx = std::min(1.0f, r.W / static_cast<float>(std::max(1, b.Left + b.Right)));
    float ky = std::min(1.0f, r.H / static_cast<float>(std::max(1, b.Top + b.Bottom)));
    const int srcX[4] = {s.X, s.X + b.Left, s.X + s.W - b.Right, s.X + s.W};
    const int srcY[4] = {s.Y, s.Y + b.Top, s.Y + s.H - b.Bottom, s.Y + s.H};
    const float dstX[4] = {r.X, r.X + b.Left * kx, r.X + r.W - b.Right * kx, r.X + r.W};
    const float dstY[4] = {r.Y, r.Y + b.Top * ky, r.Y + r.H - b.Bottom * ky, r.Y + r.H};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            IntRect src{srcX[col], srcY[row], srcX[col + 1] - srcX[col], srcY[row + 1] - srcY[row]};
            LocalRect dst{dstX[col], dstY[row], dstX[col + 1] - dstX[col], dstY[row + 1] - dstY[row]};
            // Missing borders and squeezed-out middles leave empty cells, which must not become
            // commands.
            if (src.W <= 0 || src.H <= 0 || dst.W <= 0 || dst.H <= 0) continue;
            DrawCommand piece = c;
            piece.Source = src;
            piece.Rect = dst;
            out.push_back(std::move(piece));
        }
}

}  // namespace engine
