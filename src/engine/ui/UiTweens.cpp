// Interface tweens over the generic value tween.
#include "engine/ui/UiTweens.h"

#include "engine/TweenService.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace engine {

// Each function hands the tween service the element as owner and the address of one of its fields
// as the value to animate, then returns the tween so that the caller can set it up further.
Tween& TweenColor(TweenService& tweens, Graphic& graphic, Rgba color, float duration) {
    Graphic* g = &graphic;
    return tweens.To(g, &g->Color, color, duration);
}

Tween& TweenAlpha(TweenService& tweens, Graphic& graphic, float alpha, float duration) {
    Graphic* g = &graphic;
    return tweens.To(g, &g->Color.a, alpha, duration);
}

Tween& TweenAlpha(TweenService& tweens, CanvasGroup& group, float alpha, float duration) {
    CanvasGroup* g = &group;
    return tweens.To(g, &g->Alpha, alpha, duration);
}

}  // namespace engine
