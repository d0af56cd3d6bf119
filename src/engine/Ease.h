// Easing curves for tweens: map normalised time 0..1 to progress.
#pragma once

#include <cmath>

#include "engine/Math.h"

namespace engine {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InQuart, OutQuart, InBack, OutBack, InOutSine };

// Progress at normalised time t in [0, 1]; 0 at 0 and 1 at 1 for every curve (Back overshoots between).
// Inline: every tween step eases, and the switch folds into the step.
inline float Evaluate(Ease ease, float t) {
    constexpr float k_Back = 1.70158f;
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return -t * (t - 2);
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart: {
            float u = t - 1;
            return 1 - u * u * u * u;
        }
        case Ease::InBack:
            return t * t * ((k_Back + 1) * t - k_Back);
        case Ease::OutBack: {
            float u = t - 1;
            return u * u * ((k_Back + 1) * u + k_Back) + 1;
        }
        case Ease::InOutSine:
            return -0.5f * (std::cos(k_Pi * t) - 1);
    }
    return t;
}

}  // namespace engine
