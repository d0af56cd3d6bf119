// Affine map helpers.
#include "engine/render/DrawCommand.h"

#include <cmath>

namespace engine {

// Inverts affine maps, and gives draw commands an equality and a matching 64-bit hash. Both must
// cover the same fields: one left out of the hash alone would let a changed command pass for
// unchanged when only hashes are compared.
bool Affine2::Inverse(Affine2& out) const {
    float det = Determinant();
    if (std::fabs(det) < 1e-12f) return false;
    Vec2 ix{Y.y / det, -X.y / det};
    Vec2 iy{-Y.x / det, X.x / det};
    // Undoes the translation in the inverted axes. With X = (2, 0), Y = (0, 2) and Origin (10, 0),
    // ix is (0.5, 0) and o is (-5, 0), so 10 maps back to 0.
    Vec2 o = ix * -Origin.x + iy * -Origin.y;
    out = {o, ix, iy};
    return true;
}

bool DrawCommand::operator==(const DrawCommand& o) const {
    return Type == o.Type && Tex == o.Tex && Source == o.Source && Rect == o.Rect && ToScreen == o.ToScreen &&
           Color == o.Color && HitBlend == o.HitBlend && Brightness == o.Brightness &&
           FontSize == o.FontSize && Align == o.Align && Text == o.Text;
}

namespace {

// FNV-1a over the bytes of each field in turn.
struct Hasher {
    uint64_t h = 1469598103934665603ull;
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    void Float(float f) {
        // +0 and -0 compare equal, so they must hash equally.
        if (f == 0) f = 0;
        Bytes(&f, sizeof f);
    }
    void Int(int64_t v) { Bytes(&v, sizeof v); }
};

}  // namespace

uint64_t DrawCommand::Hash() const {
    Hasher k;
    k.Int(static_cast<int>(Type));
    // Textures count by address, not by pixels, as in operator==.
    k.Int(static_cast<int64_t>(reinterpret_cast<uintptr_t>(Tex.get())));
    for (int v : {Source.X, Source.Y, Source.W, Source.H}) k.Int(v);
    for (float v :
         {Rect.X, Rect.Y, Rect.W, Rect.H, ToScreen.Origin.x, ToScreen.Origin.y, ToScreen.X.x, ToScreen.X.y,
          ToScreen.Y.x, ToScreen.Y.y, Color.r, Color.g, Color.b, Color.a, HitBlend, Brightness, FontSize})
        k.Float(v);
    k.Int(static_cast<int>(Align));
    k.Bytes(Text.data(), Text.size());
    return k.h;
}

}  // namespace engine
