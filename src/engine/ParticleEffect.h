// Particle effects: data-described bursts that play when their object is activated and then switch it off.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/Math.h"
#include "engine/render/Drawable.h"
#include "engine/render/Sprite.h"

namespace engine {

class Assets;

// One key of a curve over a particle's life (t in 0..1).
struct ColorKey {
    float T = 0;
    Rgba Color;
};
struct SizeKey {
    float T = 0;
    float Size = 1;
};

// What an effect looks like, as a designer writes it in "Effects/<name>.json". Motion is in the
// x–z plane (the screen plane of the top-down view); gravity pulls towards −z, down the screen.
struct ParticleEffectData {
    enum class Shape { Point, Disc, Ring };

    std::string Name;
    float Duration = 0.5f;  // seconds during which particles are emitted
    int Burst = 10;         // particles emitted at once when the effect starts
    float Rate = 0;         // further particles per second while emitting
    float LifetimeMin = 0.5f, LifetimeMax = 1.0f;
    float SpeedMin = 0.5f, SpeedMax = 1.5f;
    Shape EmitShape = Shape::Point;
    float ShapeRadius = 0;           // Disc: emit anywhere within; Ring: emit on the circle, moving outwards
    float Gravity = 0;               // units per second squared towards −z
    float Drag = 0;                  // fraction of speed lost per second
    float SpinMin = 0, SpinMax = 0;  // degrees per second
    std::vector<ColorKey> ColorOverLife{{0, Rgba::White()}, {1, Rgba(1, 1, 1, 0)}};
    std::vector<SizeKey> SizeOverLife{{0, 0.3f}, {1, 0.1f}};
    std::string Atlas = "Game";
    std::string Sprite = "particle_dot";
    int SortOrder = 40;

    Rgba ColorAt(float t) const;
    float SizeAt(float t) const;

    // What a file may ask for. Generous beside the game's own effects (under 1 s, 30 particles, a few
    // units a second) yet small enough that no effect can flood a frame: at most
    // k_MaxBurst + k_MaxRate × k_MaxDuration = 110,000 particles alive, each within a few thousand units.
    static constexpr float k_MaxDuration = 10;      // seconds of emission
    static constexpr int k_MaxBurst = 10000;        // particles at once
    static constexpr float k_MaxRate = 10000;       // particles a second
    static constexpr float k_MaxLifetime = 60;      // seconds
    static constexpr float k_MaxSpeed = 100;        // units a second, either way
    static constexpr float k_MaxSpin = 36000;       // degrees a second, either way (100 turns)
    static constexpr float k_MaxGravity = 1000;     // units a second squared, either way
    static constexpr float k_MaxDrag = 1000;        // fraction of speed a second
    static constexpr float k_MaxShapeRadius = 100;  // units
    static constexpr float k_MaxSize = 100;         // units
    static constexpr int k_MaxSortOrder = 100000;   // either way

    static std::shared_ptr<ParticleEffectData> LoadAsset(Assets& assets, const std::string& path,
                                                         std::string& error);
    // The same from a document already parsed; `file` names it in messages, `name` becomes Name.
    static std::shared_ptr<ParticleEffectData> FromJson(const nlohmann::json& doc, const std::string& file,
                                                        const std::string& name, std::string& error);
};

struct Particle {
    Vec3 Position;  // world
    Vec3 Velocity;
    float Age = 0;
    float Lifetime = 1;
    float Rotation = 0;  // degrees
    float Spin = 0;
    // Current look, updated every step.
    Rgba Color;
    float Size = 0;
};

// Starts from scratch every time its object becomes active; when it has emitted for Duration and its
// last particle has died, it deactivates its own object (which is how pools get it back). Particles are
// simulated in world space with the frame's game step and the engine's random generator.
class ParticleEffect : public Drawable {
public:
    std::shared_ptr<const ParticleEffectData> Data;

    const std::vector<Particle>& Particles() const { return _particles; }
    bool IsPlaying() const { return _playing; }
    // Advances the effect by `dt` seconds (called by the frame hook; public for tools and tests).
    void Simulate(float dt);
    // Each live particle as a square of its size, turned by its rotation, in its colour.
    void Emit(const Camera& camera, std::vector<DrawCommand>& out) const override;

protected:
    void OnEnable() override;
    void OnFrame() override;

private:
    void Emit(int count);

    std::vector<Particle> _particles;
    std::shared_ptr<const Sprite> _sprite;  // looked up from Data when the effect starts
    float _time = 0;
    float _emitDebt = 0;
    bool _playing = false;
};

}  // namespace engine
