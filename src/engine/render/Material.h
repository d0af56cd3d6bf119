// A material: named float parameters that every renderer using it shares.
#pragma once

#include <memory>
#include <string>

#include "engine/render/ShaderParams.h"

namespace engine {

// Renderers hold materials by shared pointer, so one change reaches every user. To change one
// renderer only, give it a private copy (Clone, or the renderer's OwnMaterial()).
class Material {
public:
    explicit Material(std::string name = "Default") : _name(std::move(name)) {}

    // The material every renderer uses until it is given another. Changing it changes them all.
    static const std::shared_ptr<Material>& Default();

    const std::string& Name() const { return _name; }
    // A new material with this one's name and values, shared with nobody.
    std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }
    void SetFloat(const std::string& name, float value) { _params.SetFloat(name, value); }
    float GetFloat(const std::string& name, float fallback = 0) const {
        return _params.GetFloat(name, fallback);
    }
    bool HasFloat(const std::string& name) const { return _params.Has(name); }
    const ShaderParams& Params() const { return _params; }

private:
    std::string _name;
    ShaderParams _params;
};

// The value a renderer draws with: its own parameter set first, then its material, then 0.
float EffectiveFloat(const ShaderParams* overrides, const Material* material, const std::string& name);

}  // namespace engine
