// Tween forms for the camera, sprite renderers and materials.
#pragma once

#include <memory>
#include <string>

#include "engine/Math.h"

namespace engine {

class Camera;
class Material;
class SpriteRenderer;
class Tracked;
class Tween;
class TweenService;

// The camera's orthographic size to `size` over `duration` seconds; bound to the camera.
Tween& TweenOrthoSize(TweenService& tweens, Camera& camera, float size, float duration);
// A sprite renderer's colour (all four channels); bound to the renderer.
Tween& TweenColor(TweenService& tweens, SpriteRenderer& renderer, Rgba color, float duration);
// A float parameter of `material` (kept alive by the tween), from its current value (0 if unset);
// bound to `owner` (may be null), usually the component that shows the material.
Tween& TweenFloat(TweenService& tweens, const Tracked* owner, std::shared_ptr<Material> material,
                  const std::string& name, float value, float duration);

}  // namespace engine
