// Materials and parameter look-up.
#include "engine/render/Material.h"

namespace engine {

// Keeps one default material, built on first use, and resolves a float from overrides, a material
// or zero.
const std::shared_ptr<Material>& Material::Default() {
    static const std::shared_ptr<Material> s_default = std::make_shared<Material>("Default");
    return s_default;
}

float EffectiveFloat(const ShaderParams* overrides, const Material* material, const std::string& name) {
    // An override that is present with value 0 still hides the material's value.
    if (overrides && !overrides->IsEmpty() && overrides->Has(name)) return overrides->GetFloat(name);
    if (material && !material->Params().IsEmpty()) return material->GetFloat(name, 0);
    return 0;
}

}  // namespace engine
