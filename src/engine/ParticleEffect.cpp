// Particle simulation and effect data loading.
#include "engine/ParticleEffect.h"

#include <algorithm>
#include <cmath>

#include "engine/Assets.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteAtlas.h"

namespace engine {

namespace {

template <class Key, class Value, class Get>
Value Sample(const std::vector<Key>& keys, float t, Value fallback, Get get) {
    if (keys.empty()) return fallback;
    if (t <= keys.front().T) return get(keys.front());
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].T) {
            float span = keys[i].T - keys[i - 1].T;
            float k = span > 0 ? (t - keys[i - 1].T) / span : 1.0f;
            if constexpr (std::is_same_v<Value, Rgba>)
                return Rgba::Lerp(get(keys[i - 1]), get(keys[i]), k);
            else
                return get(keys[i - 1]) + (get(keys[i]) - get(keys[i - 1])) * k;
        }
    }
    return get(keys.back());
}

bool ReadRange(const nlohmann::json& j, const char* field, float& lo, float& hi, std::string& why) {
    if (!j.contains(field)) return true;
    const auto& v = j[field];
    if (v.is_number()) {
        lo = hi = v.get<float>();
        return true;
    }
    if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number() &&
        v[0].get<float>() <= v[1].get<float>()) {
        lo = v[0].get<float>();
        hi = v[1].get<float>();
        return true;
    }
    why = std::string(field) + ": must be a number or [min, max] with min <= max";
    return false;
}
}  // namespace

Rgba ParticleEffectData::ColorAt(float t) const {
    return Sample(ColorOverLife, t, Rgba::White(), [](const ColorKey& k) { return k.Color; });
}

float ParticleEffectData::SizeAt(float t) const {
    return Sample(SizeOverLife, t, 1.0f, [](const SizeKey& k) { return k.Size; });
}

std::shared_ptr<ParticleEffectData> ParticleEffectData::LoadAsset(Assets& assets, const std::string& path,
                                                                  std::string& error) {
    nlohmann::json j = assets.ReadJson(path, error);
    if (j.is_discarded()) return nullptr;
    std::string file = (assets.Root() / (path + ".json")).string();
    auto fail = [&](const std::string& why) {
        error = file + ": " + why;
        return nullptr;
    };
    if (!j.is_object()) return fail("(file): must be a JSON object");
    auto d = std::make_shared<ParticleEffectData>();
    d->Name = path.substr(path.find_last_of('/') + 1);
    std::string why;
    auto number = [&](const char* field, float& out, float min) -> bool {
        if (!j.contains(field)) return true;
        if (!j[field].is_number() || j[field].get<float>() < min) {
            why = std::string(field) + ": must be a number >= " + std::to_string(static_cast<int>(min));
            return false;
        }
        out = j[field].get<float>();
        return true;
    };
    if (!number("duration", d->Duration, 0) || !number("rate", d->Rate, 0) ||
        !number("gravity", d->Gravity, -1000) || !number("drag", d->Drag, 0) ||
        !number("shapeRadius", d->ShapeRadius, 0) ||
        !ReadRange(j, "lifetime", d->LifetimeMin, d->LifetimeMax, why) ||
        !ReadRange(j, "speed", d->SpeedMin, d->SpeedMax, why) ||
        !ReadRange(j, "spin", d->SpinMin, d->SpinMax, why))
        return fail(why);
    if (d->LifetimeMin <= 0) return fail("lifetime: must be above 0");
    if (j.contains("burst")) {
        if (!j["burst"].is_number_integer() || j["burst"].get<int>() < 0 || j["burst"].get<int>() > 1000)
            return fail("burst: must be a whole number from 0 to 1000");
        d->Burst = j["burst"].get<int>();
    }
    if (j.contains("shape")) {
        std::string s = j["shape"].is_string() ? j["shape"].get<std::string>() : "";
        if (s == "point")
            d->EmitShape = Shape::Point;
        else if (s == "disc")
            d->EmitShape = Shape::Disc;
        else if (s == "ring")
            d->EmitShape = Shape::Ring;
        else
            return fail("shape: must be \"point\", \"disc\" or \"ring\"");
    }
    if (j.contains("colorOverLife")) {
        const auto& keys = j["colorOverLife"];
        if (!keys.is_array() || keys.empty()) return fail("colorOverLife: must be a list of [t, r, g, b, a]");
        d->ColorOverLife.clear();
        for (size_t i = 0; i < keys.size(); ++i) {
            const auto& k = keys[i];
            if (!k.is_array() || k.size() != 5 ||
                !std::all_of(k.begin(), k.end(), [](auto& v) { return v.is_number(); }))
                return fail("colorOverLife[" + std::to_string(i) + "]: must be [t, r, g, b, a]");
            d->ColorOverLife.push_back({k[0].get<float>(), Rgba(k[1].get<float>(), k[2].get<float>(),
                                                                k[3].get<float>(), k[4].get<float>())});
        }
    }
    if (j.contains("sizeOverLife")) {
        const auto& keys = j["sizeOverLife"];
        if (!keys.is_array() || keys.empty()) return fail("sizeOverLife: must be a list of [t, size]");
        d->SizeOverLife.clear();
        for (size_t i = 0; i < keys.size(); ++i) {
            const auto& k = keys[i];
            if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_number())
                return fail("sizeOverLife[" + std::to_string(i) + "]: must be [t, size]");
            d->SizeOverLife.push_back({k[0].get<float>(), k[1].get<float>()});
        }
    }
    for (const char* field : {"atlas", "sprite"}) {
        if (j.contains(field) && !j[field].is_string())
            return fail(std::string(field) + ": must be a string");
    }
    d->Atlas = j.value("atlas", d->Atlas);
    d->Sprite = j.value("sprite", d->Sprite);
    if (j.contains("sortOrder")) {
        if (!j["sortOrder"].is_number_integer()) return fail("sortOrder: must be a whole number");
        d->SortOrder = j["sortOrder"].get<int>();
    }
    return d;
}

void ParticleEffect::OnEnable() {
    if (Data) SortOrder = Data->SortOrder;
    if (Data && !_sprite)
        if (Engine* e = Engine::Current())
            if (auto atlas = e->GetAssets().Load<SpriteAtlas>("Atlas/" + Data->Atlas))
                _sprite = atlas->Find(Data->Sprite);
    _particles.clear();
    _time = 0;
    _emitDebt = 0;
    _playing = Data != nullptr;
    if (_playing) Emit(Data->Burst);
}

void ParticleEffect::OnFrame() {
    if (Engine* e = Engine::Current()) Simulate(e->GetTime().DeltaTime());
}

void ParticleEffect::Emit(int count) {
    Engine* e = Engine::Current();
    if (!e || !Data) return;
    Random& rng = e->Rng();
    Vec3 origin = Object().Position();
    for (int i = 0; i < count; ++i) {
        Particle p;
        float angle = rng.Range(0.0f, 2 * k_Pi);
        Vec3 dir{std::cos(angle), 0, std::sin(angle)};
        Vec3 offset;
        if (Data->EmitShape == ParticleEffectData::Shape::Disc)
            offset = dir * (Data->ShapeRadius * std::sqrt(rng.Value()));
        else if (Data->EmitShape == ParticleEffectData::Shape::Ring)
            offset = dir * Data->ShapeRadius;
        p.Position = origin + offset;
        p.Velocity = dir * rng.Range(Data->SpeedMin, Data->SpeedMax);
        p.Lifetime = rng.Range(Data->LifetimeMin, Data->LifetimeMax);
        p.Rotation = rng.Range(0.0f, 360.0f);
        p.Spin = rng.Range(Data->SpinMin, Data->SpinMax);
        p.Color = Data->ColorAt(0);
        p.Size = Data->SizeAt(0);
        _particles.push_back(p);
    }
}

void ParticleEffect::Simulate(float dt) {
    if (!_playing || !Data) return;
    _time += dt;
    if (_time <= Data->Duration && Data->Rate > 0) {
        _emitDebt += Data->Rate * dt;
        int n = static_cast<int>(_emitDebt);
        _emitDebt -= static_cast<float>(n);
        Emit(n);
    }
    float keep = std::max(0.0f, 1.0f - Data->Drag * dt);
    for (Particle& p : _particles) {
        p.Age += dt;
        p.Velocity = p.Velocity * keep;
        p.Velocity.z -= Data->Gravity * dt;
        p.Position += p.Velocity * dt;
        p.Rotation += p.Spin * dt;
        float t = std::min(1.0f, p.Age / p.Lifetime);
        p.Color = Data->ColorAt(t);
        p.Size = Data->SizeAt(t);
    }
    std::erase_if(_particles, [](const Particle& p) { return p.Age >= p.Lifetime; });
    if (_time >= Data->Duration && _particles.empty()) {
        _playing = false;
        Object().SetActive(false);
    }
}

}  // namespace engine

namespace engine {

void ParticleEffect::Emit(const Camera& camera, std::vector<DrawCommand>& out) const {
    for (const Particle& p : _particles) {
        if (p.Color.a <= 0 || p.Size <= 0) continue;
        float rad = p.Rotation * k_Pi / 180.0f;
        float c = std::cos(rad) * p.Size, s = std::sin(rad) * p.Size;
        // Image (u, v) over the unit square from its top-left, v downwards, turned in the x–z plane.
        auto at = [&](float u, float v) {
            float x = u - 0.5f, z = 0.5f - v;
            return camera.WorldToScreen(p.Position + Vec3{x * c - z * s, 0, x * s + z * c});
        };
        Vec2 origin = at(0, 0);
        DrawCommand cmd;
        if (_sprite) {
            cmd.Tex = _sprite->GetTexture();
            cmd.Source = _sprite->Rect();
        }
        cmd.Rect = {0, 0, 1, 1};
        cmd.ToScreen = {origin, at(1, 0) - origin, at(0, 1) - origin};
        cmd.Color = p.Color;
        out.push_back(std::move(cmd));
    }
}

}  // namespace engine
