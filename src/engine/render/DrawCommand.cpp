// Affine map helpers.
#include "engine/render/DrawCommand.h"

#include <cmath>

namespace engine {

bool Affine2::Inverse(Affine2& out) const {
    float det = Determinant();
    if (std::fabs(det) < 1e-12f) return false;
    Vec2 ix{Y.y / det, -X.y / det};
    Vec2 iy{-Y.x / det, X.x / det};
    Vec2 o = ix * -Origin.x + iy * -Origin.y;
    out = {o, ix, iy};
    return true;
}

}  // namespace engine
