// Sprite placement on the screen and material handling.
#include "engine/render/SpriteRenderer.h"

#include "engine/SceneObject.h"
#include "engine/render/Camera.h"

namespace engine {

// A null `_material` stands for the default, so SetMaterial(nullptr) goes back to it.
const std::shared_ptr<Material>& SpriteRenderer::GetMaterial() const {
    return _material ? _material : Material::Default();
}

// Clones even the default, so writes through the result don't reach a material others share.
// SetMaterial clears the flag, and the next call clones again.
Material& SpriteRenderer::OwnMaterial() {
    if (!_ownsMaterial) {
        _material = GetMaterial()->Clone();
        _ownsMaterial = true;
    }
    return *_material;
}

float SpriteRenderer::EffectiveFloat(const std::string& name) const {
    // The `engine::` is needed: inside the class the bare name finds this method and hides the
    // free function.
    return engine::EffectiveFloat(_params.get(), GetMaterial().get(), name);
}

void SpriteRenderer::Emit(const Camera& camera, std::vector<DrawCommand>& out) const {
    if (!_sprite || Color.a <= 0) return;
    const Sprite& s = *_sprite;
    Vec2 size = s.WorldSize();
    Vec2 pivot = s.Pivot();
    float mirror = FlipX ? -1.0f : 1.0f;
    // Image coordinates (u, v) run over the unit square from the image's top-left corner, v downwards.
    auto local = [&](float u, float v) {
        // With pivot (0.5, 0.5) and size 2 × 1, the image's top-left (0, 0) lands at x -1, z 0.5;
        // FlipX turns that x into 1.
        return Vec3{mirror * (u - pivot.x) * size.x, 0, (1 - v - pivot.y) * size.y};
    };
    const SceneObject& o = Object();
    // Three corners are enough, since the command describes a parallelogram: its edges are the
    // differences from `origin`, and they carry any turn, scale or mirroring.
    Vec2 origin = camera.WorldToScreen(o.TransformPoint(local(0, 0)));
    Vec2 right = camera.WorldToScreen(o.TransformPoint(local(1, 0)));
    Vec2 down = camera.WorldToScreen(o.TransformPoint(local(0, 1)));

    DrawCommand c;
    c.Tex = s.GetTexture();
    c.Source = s.Rect();
    c.Rect = {0, 0, 1, 1};
    c.ToScreen = {origin, right - origin, down - origin};
    c.Color = Color;
    static const std::string s_hit = k_HitEffectBlend;
    static const std::string s_brightness = k_Brightness;
    c.HitBlend = EffectiveFloat(s_hit);
    c.Brightness = EffectiveFloat(s_brightness);
    out.push_back(std::move(c));
}

// Reaches only the renderers present now; one added later needs its own SetShaderParams call.
void SetShaderParamsInChildren(SceneObject& root, const std::shared_ptr<ShaderParams>& params) {
    for (SpriteRenderer* r : root.GetComponentsInChildren<SpriteRenderer>(true)) r->SetShaderParams(params);
}

}  // namespace engine
