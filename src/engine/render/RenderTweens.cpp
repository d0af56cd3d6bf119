// Camera, sprite and material tweens over the generic value tween.
#include "engine/render/RenderTweens.h"

#include "engine/TweenService.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {

// Starts tweens on engine objects by handing TweenService an owner, a target value and a way to
// reach the current one. Camera and sprite tweens pass a field's address; a material's parameter
// is reached by name, so it needs a getter and a setter.
Tween& TweenOrthoSize(TweenService& tweens, Camera& camera, float size, float duration) {
    Camera* c = &camera;
    return tweens.To(c, &c->OrthographicSize, size, duration);
}

Tween& TweenColor(TweenService& tweens, SpriteRenderer& renderer, Rgba color, float duration) {
    SpriteRenderer* r = &renderer;
    return tweens.To(r, &r->Color, color, duration);
}

Tween& TweenFloat(TweenService& tweens, const Tracked* owner, std::shared_ptr<Material> material,
                  const std::string& name, float value, float duration) {
    // Each closure holds its own copy of the pointer and name, so the caller's need not outlive
    // this call.
    return tweens.To(owner, std::function<float()>([material, name] { return material->GetFloat(name, 0); }),
                     std::function<void(float)>([material, name](float v) { material->SetFloat(name, v); }),
                     value, duration);
}

}  // namespace engine
