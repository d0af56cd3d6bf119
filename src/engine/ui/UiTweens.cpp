// Interface tweens over the generic value tween.
#include "engine/ui/UiTweens.h"

#include "engine/TweenService.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace engine {

Tween& TweenColor(TweenService& tweens, Graphic& graphic, Rgba color, float duration) {
    Graphic* g = &graphic;
    return tweens.To(g, std::function<Rgba()>([g] { return g->Color; }),
                     std::function<void(Rgba)>([g](Rgba v) { g->Color = v; }), color, duration);
}

Tween& TweenAlpha(TweenService& tweens, Graphic& graphic, float alpha, float duration) {
    Graphic* g = &graphic;
    return tweens.To(g, std::function<float()>([g] { return g->Color.a; }),
                     std::function<void(float)>([g](float v) { g->Color.a = v; }), alpha, duration);
}

Tween& TweenAlpha(TweenService& tweens, CanvasGroup& group, float alpha, float duration) {
    CanvasGroup* g = &group;
    return tweens.To(g, std::function<float()>([g] { return g->Alpha; }),
                     std::function<void(float)>([g](float v) { g->Alpha = v; }), alpha, duration);
}

}  // namespace engine
