// Easing curves for tweens: map normalised time 0..1 to progress.
#pragma once

namespace engine {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InQuart, OutQuart, InBack, OutBack, InOutSine };

// Progress at normalised time t in [0, 1]; 0 at 0 and 1 at 1 for every curve (Back overshoots between).
float Evaluate(Ease ease, float t);

}  // namespace engine
