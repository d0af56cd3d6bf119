// Base of the interface elements that draw: colour, material and whether they catch the pointer.
#pragma once

#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/render/DrawCommand.h"
#include "engine/render/Material.h"

namespace engine {

struct UiFrame;

class Graphic : public Component {
public:
    static constexpr ComponentKind k_Kind = ComponentKind::Graphic;
    using KindClass = Graphic;
    Graphic() { AddKind(k_Kind); }

    Rgba Color;
    // Multiplies the colour's red, green and blue as drawn (a button's pressed look darkens with it),
    // so whoever sets Color keeps their own colour.
    float Shade = 1;
    // When true the element catches pointer presses over its rectangle (and hides what lies beneath
    // from them); the press goes to the nearest pointer handler on it or its parents.
    bool RaycastTarget = true;

    // The material in use: Material::Default() until another is set.
    const std::shared_ptr<Material>& GetMaterial() const {
        return _material ? _material : Material::Default();
    }
    void SetMaterial(std::shared_ptr<Material> material) {
        _material = std::move(material);
        _ownsMaterial = false;
    }
    // A private copy of the current material, made on the first call and kept.
    Material& OwnMaterial() {
        if (!_ownsMaterial) {
            _material = GetMaterial()->Clone();
            _ownsMaterial = true;
        }
        return *_material;
    }

    // Appends what the element shows in `frame`, its colour's alpha multiplied by `alpha`. Runs in the
    // draw phase; must not change the scene.
    virtual void Emit(const UiFrame& frame, float alpha, std::vector<DrawCommand>& out) const = 0;

private:
    std::shared_ptr<Material> _material;
    bool _ownsMaterial = false;
};

}  // namespace engine
