// Particle simulation and effect data loading.
#include "engine/ParticleEffect.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>

#include "engine/Assets.h"
#include "engine/DataReader.h"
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
            // Two keys may share a time, which makes a jump: with sizes 1 and 2 both at 0.5, t =
            // 0.5 still gives 1, while any later t blends from 2.
            float k = span > 0 ? (t - keys[i - 1].T) / span : 1.0f;
            if constexpr (std::is_same_v<Value, Rgba>)
                return Rgba::Lerp(get(keys[i - 1]), get(keys[i]), k);
            else
                return get(keys[i - 1]) + (get(keys[i]) - get(keys[i - 1])) * k;
        }
    }
    return get(keys.back());
}

// A number, or [min, max] with min <= max, each within [-limit, limit] (and >= 0 when `positive`).
bool ReadRange(const DataField& f, float limit, bool positive, float& lo, float& hi) {
    // An absent field leaves `lo` and `hi` as they came in, so the defaults of ParticleEffectData
    // survive.
    if (!f.Exists()) return true;
    const float least = positive ? 0 : -limit;
    const std::string bounds =
        "from " + std::to_string(static_cast<int>(least)) + " to " + std::to_string(static_cast<int>(limit));
    const std::string why = "must be a number or [min, max] with min <= max, " + bounds;
    float v[2];
    if (f.Json().is_number()) {
        if (!f.Read(v[0], least, limit, why)) return false;
        // A single number is a range of no width: 3 reads as [3, 3].
        v[1] = v[0];
    } else if (!f.ReadList(std::span<float>(v), least, limit, why) || v[0] > v[1]) {
        return f.Fail(why);
    }
    lo = v[0];
    hi = v[1];
    return true;
}

// A list of one or more keys, each a list of N numbers: a time of life from 0 to 1 first (never less
// than the key before), then values from 0 to `max`.
template <size_t N, class Key, class Make>
bool ReadKeys(const DataField& f, const std::string& form, float max, std::vector<Key>& out, Make make) {
    if (!f.Exists()) return true;
    if (!f.IsArray() || f.Size() == 0) return f.Fail("must be a list of " + form);
    // Keys gather in a local list, so a bad key halfway through leaves `out` with its former
    // curve.
    std::vector<Key> keys;
    for (size_t i = 0; i < f.Size(); ++i) {
        std::array<float, N> k;
        if (!f[i].ReadList(std::span<float>(k), "must be " + form)) return false;
        if (k[0] < 0 || k[0] > 1) return f[i].Fail("must be " + form + " with t from 0 to 1");
        // Equal times pass, since Sample can jump between them; a smaller one would break its
        // forward search.
        if (!keys.empty() && k[0] < keys.back().T)
            return f[i].Fail("must not come before the key above it (t is " + std::to_string(keys.back().T) +
                             " there)");
        // Starts at 1 because k[0] is the time, already checked above.
        for (size_t n = 1; n < N; ++n)
            if (k[n] < 0 || k[n] > max)
                return f[i].Fail("must be " + form + " with values from 0 to " +
                                 std::to_string(static_cast<int>(max)));
        keys.push_back(make(k));
    }
    out = std::move(keys);
    return true;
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
    // The name is the last part of the path: "a/b" gives "b". Without a slash, npos + 1 wraps to 0
    // and the whole path is kept.
    return FromJson(j, (assets.Root() / (path + ".json")).string(), path.substr(path.find_last_of('/') + 1),
                    error);
}

// Fills a default-built effect field by field and gives up at the first field that fails, so a
// caller gets a fully checked effect or null, never a half-read one.
std::shared_ptr<ParticleEffectData> ParticleEffectData::FromJson(const nlohmann::json& j,
                                                                 const std::string& file,
                                                                 const std::string& name,
                                                                 std::string& error) {
    DataReader reader(file, error);
    const DataField doc = reader.Root(j);
    if (!doc.IsObject()) return doc.Fail("must be a JSON object");
    auto d = std::make_shared<ParticleEffectData>();
    d->Name = name;
    auto number = [&](const char* field, float& out, float min, float max) {
        return doc[field].ReadOptional(out, min, max,
                                       "must be a number from " + std::to_string(static_cast<int>(min)) +
                                           " to " + std::to_string(static_cast<int>(max)));
    };
    if (!number("duration", d->Duration, 0, k_MaxDuration) || !number("rate", d->Rate, 0, k_MaxRate) ||
        !number("gravity", d->Gravity, -k_MaxGravity, k_MaxGravity) ||
        !number("drag", d->Drag, 0, k_MaxDrag) ||
        !number("shapeRadius", d->ShapeRadius, 0, k_MaxShapeRadius) ||
        !ReadRange(doc["lifetime"], k_MaxLifetime, true, d->LifetimeMin, d->LifetimeMax) ||
        !ReadRange(doc["speed"], k_MaxSpeed, false, d->SpeedMin, d->SpeedMax) ||
        !ReadRange(doc["spin"], k_MaxSpin, false, d->SpinMin, d->SpinMax))
        return nullptr;
    // ReadRange lets 0 through, but Simulate divides age by lifetime. Checking the minimum is
    // enough, as the maximum is never below it.
    if (d->LifetimeMin <= 0) return doc["lifetime"].Fail("must be above 0");
    if (!doc["burst"].ReadOptional(d->Burst, 0, k_MaxBurst)) return nullptr;
    if (doc["shape"].Exists()) {
        const std::string s = doc["shape"].IsString() ? doc["shape"].Json().get<std::string>() : "";
        if (s == "point")
            d->EmitShape = Shape::Point;
        else if (s == "disc")
            d->EmitShape = Shape::Disc;
        else if (s == "ring")
            d->EmitShape = Shape::Ring;
        else
            return doc["shape"].Fail("must be \"point\", \"disc\" or \"ring\"");
    }
    // The template argument counts the time as well: 5 is t and four channels, 2 is t and a size.
    if (!ReadKeys<5>(doc["colorOverLife"], "[t, r, g, b, a]", 1, d->ColorOverLife,
                     [](const auto& k) {
                         return ColorKey{k[0], Rgba(k[1], k[2], k[3], k[4])};
                     }) ||
        !ReadKeys<2>(doc["sizeOverLife"], "[t, size]", k_MaxSize, d->SizeOverLife, [](const auto& k) {
            return SizeKey{k[0], k[1]};
        }))
        return nullptr;
    if (!doc["atlas"].ReadOptional(d->Atlas) || !doc["sprite"].ReadOptional(d->Sprite) ||
        !doc["sortOrder"].ReadOptional(d->SortOrder, -k_MaxSortOrder, k_MaxSortOrder))
        return nullptr;
    return d;
}

// Resets all playing state, so a reused object starts like a new one. The sprite is the exception:
// once found it is kept for later activations, and a failed lookup is tried again on the next one.
void ParticleEffect::OnEnable() {
    if (Data) SortOrder = Data->SortOrder;
    if (Data && !_sprite)
        if (Engine* e = Object().GetEngine())
            if (auto atlas = e->GetAssets().Load<SpriteAtlas>("Atlas/" + Data->Atlas))
                _sprite = atlas->Find(Data->Sprite);
    _particles.clear();
    _time = 0;
    _emitDebt = 0;
    _playing = Data != nullptr;
    if (_playing) Emit(Data->Burst);
}

void ParticleEffect::OnFrame() {
    if (Engine* e = Object().GetEngine()) Simulate(e->GetTime().DeltaTime());
}

// Adds `count` particles around the object's present position. They hold world positions, so
// moving the object later does not drag them along.
void ParticleEffect::Emit(int count) {
    Engine* e = Object().GetEngine();
    if (!e || !Data) return;
    Random& rng = e->Rng();
    Vec3 origin = Object().Position();
    for (int i = 0; i < count; ++i) {
        Particle p;
        float angle = rng.Range(0.0f, 2 * k_Pi);
        Vec3 dir{std::cos(angle), 0, std::sin(angle)};
        Vec3 offset;
        // The square root spreads particles evenly over the disc's area: a random value of 0.25
        // lands at half the radius, and the circle within that holds a quarter of the area.
        if (Data->EmitShape == ParticleEffectData::Shape::Disc)
            offset = dir * (Data->ShapeRadius * std::sqrt(rng.Value()));
        else if (Data->EmitShape == ParticleEffectData::Shape::Ring)
            offset = dir * Data->ShapeRadius;
        p.Position = origin + offset;
        // Uses the same direction as the offset, so particles move straight away from the centre,
        // or towards it when the speed is negative.
        p.Velocity = dir * rng.Range(Data->SpeedMin, Data->SpeedMax);
        p.Lifetime = rng.Range(Data->LifetimeMin, Data->LifetimeMax);
        p.Rotation = rng.Range(0.0f, 360.0f);
        p.Spin = rng.Range(Data->SpinMin, Data->SpinMax);
        // The look is set here too, so a particle has its starting colour and size before its
        // first step.
        p.Color = Data->ColorAt(0);
        p.Size = Data->SizeAt(0);
        _particles.push_back(p);
    }
}

// New particles are emitted before the loop, so they too move and age by the whole `dt` in this
// step.
void ParticleEffect::Simulate(float dt) {
    if (!_playing || !Data) return;
    _time += dt;
    if (_time <= Data->Duration && Data->Rate > 0) {
        // Fractions of a particle carry over between steps. At a rate of 10 and steps of 0.25 s,
        // the first owes 2.5, emits 2 and keeps 0.5; the next owes 3 and emits 3.
        _emitDebt += Data->Rate * dt;
        int n = static_cast<int>(_emitDebt);
        _emitDebt -= static_cast<float>(n);
        Emit(n);
    }
    // Clamped at 0 because strong drag over a long step would otherwise reverse the velocity: drag
    // 8 over 0.25 s gives 1 - 2 = -1.
    float keep = std::max(0.0f, 1.0f - Data->Drag * dt);
    for (Particle& p : _particles) {
        p.Age += dt;
        p.Velocity = p.Velocity * keep;
        p.Velocity.z -= Data->Gravity * dt;
        p.Position += p.Velocity * dt;
        p.Rotation += p.Spin * dt;
        // A step can carry the age past the lifetime, hence the cap at the end of the curves.
        float t = std::min(1.0f, p.Age / p.Lifetime);
        p.Color = Data->ColorAt(t);
        p.Size = Data->SizeAt(t);
    }
    std::erase_if(_particles, [](const Particle& p) { return p.Age >= p.Lifetime; });
    // Both conditions are needed: an effect with a slow rate can have no particles alive while
    // more are still to come. Playing ends before the object is switched off, so hooks run by
    // SetActive already see it stopped.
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
        // Size is folded into the sine and cosine, so `at` turns and scales in one go.
        float c = std::cos(rad) * p.Size, s = std::sin(rad) * p.Size;
        // Image (u, v) over the unit square from its top-left, v downwards, turned in the x–z plane.
        auto at = [&](float u, float v) {
            // Moves the origin to the centre and flips v. At size 2 without rotation, (0, 0) lands
            // at x - 1, z + 1 from the particle.
            float x = u - 0.5f, z = 0.5f - v;
            return camera.WorldToScreen(p.Position + Vec3{x * c - z * s, 0, x * s + z * c});
        };
        Vec2 origin = at(0, 0);
        DrawCommand cmd;
        // Without a sprite the command keeps its default texture and source, and the particle is
        // still submitted.
        if (_sprite) {
            cmd.Tex = _sprite->GetTexture();
            cmd.Source = _sprite->Rect();
        }
        cmd.Rect = {0, 0, 1, 1};
        // One corner and the two edges leaving it describe the turned square; the fourth corner
        // follows from their sum.
        cmd.ToScreen = {origin, at(1, 0) - origin, at(0, 1) - origin};
        cmd.Color = p.Color;
        cmd.Transient = true;
        out.push_back(std::move(cmd));
    }
}

}  // namespace engine
