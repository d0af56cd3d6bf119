// Float shader parameters by name: per-object overrides of a material, or a material's own values.
#pragma once

#include <map>
#include <string>

namespace engine {

// The effects the sprite renderer knows. Other names are stored and read back but draw nothing.
inline constexpr const char* k_HitEffectBlend = "_HitEffectBlend";  // 0..1: blends the sprite towards white
inline constexpr const char* k_Brightness = "_Brightness";          // 0..1: adds white light, white at 1

class ShaderParams {
public:
    void SetFloat(const std::string& name, float value) { _floats[name] = value; }
    // The value, or `fallback` when the set has no such parameter.
    float GetFloat(const std::string& name, float fallback = 0) const {
        auto it = _floats.find(name);
        return it == _floats.end() ? fallback : it->second;
    }
    bool Has(const std::string& name) const { return _floats.count(name) != 0; }
    void Clear() { _floats.clear(); }
    bool IsEmpty() const { return _floats.empty(); }
    const std::map<std::string, float>& Floats() const { return _floats; }

private:
    std::map<std::string, float> _floats;
};

}  // namespace engine
