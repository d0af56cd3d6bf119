// Draws a sprite at its object's world position, scale and turn, seen through the camera.
#pragma once

#include <memory>

#include "engine/Math.h"
#include "engine/render/Drawable.h"
#include "engine/render/Material.h"
#include "engine/render/ShaderParams.h"
#include "engine/render/Sprite.h"

namespace engine {

class SceneObject;

// The sprite lies flat in its object's local x–z plane, image up along local +z, its pivot at the
// object's origin, one texture pixel 1 / ppu local units wide. So with an unturned object the image
// shows upright on screen; a negative x scale, like FlipX, mirrors it about the pivot.
class SpriteRenderer : public Drawable {
public:
    // Multiplies the sprite's pixels; its alpha fades the sprite.
    Rgba Color;
    // Mirrors the sprite left to right about its pivot.
    bool FlipX = false;

    const std::shared_ptr<const Sprite>& GetSprite() const { return _sprite; }
    // Null shows nothing.
    void SetSprite(std::shared_ptr<const Sprite> sprite) { _sprite = std::move(sprite); }

    // The material in use: Material::Default() until another is set.
    const std::shared_ptr<Material>& GetMaterial() const;
    void SetMaterial(std::shared_ptr<Material> material) {
        _material = std::move(material);
        _ownsMaterial = false;
    }
    // A private copy of the current material, made on the first call and kept; changing it changes
    // this renderer only.
    Material& OwnMaterial();

    // The per-object parameter set, read every time the sprite is drawn, so later writes to it show at
    // once. It overrides the material's values of the same name. Several renderers may share one set.
    // Null (the default) means none.
    void SetShaderParams(std::shared_ptr<ShaderParams> params) { _params = std::move(params); }
    const std::shared_ptr<ShaderParams>& GetShaderParams() const { return _params; }
    // The value drawn with for `name`: the parameter set's, else the material's, else 0.
    float EffectiveFloat(const std::string& name) const;

    void Emit(const Camera& camera, std::vector<DrawCommand>& out) const override;

private:
    std::shared_ptr<const Sprite> _sprite;
    std::shared_ptr<Material> _material;
    bool _ownsMaterial = false;
    std::shared_ptr<ShaderParams> _params;
};

// Gives every sprite renderer on `root` and under it (inactive ones too) the same parameter set.
void SetShaderParamsInChildren(SceneObject& root, const std::shared_ptr<ShaderParams>& params);

}  // namespace engine
