// Tween forms for interface images and canvas groups.
#pragma once

#include "engine/Math.h"

namespace engine {

class CanvasGroup;
class Graphic;
class Tween;
class TweenService;

// An image's or label's colour (all four channels) to `color`; bound to the element.
Tween& TweenColor(TweenService& tweens, Graphic& graphic, Rgba color, float duration);
// Its alpha only, leaving red, green and blue as they are at each step.
Tween& TweenAlpha(TweenService& tweens, Graphic& graphic, float alpha, float duration);
// A canvas group's alpha; bound to the group.
Tween& TweenAlpha(TweenService& tweens, CanvasGroup& group, float alpha, float duration);

}  // namespace engine
