// Free helpers: counting number labels, the game's own random numbers, colour and geometry helpers,
// and tweens that move or turn an object in the frame of another.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/Math.h"
#include "engine/Random.h"
#include "engine/Tween.h"
#include "game/GameContext.h"

namespace engine {
class Label;
class SceneObject;
}  // namespace engine

namespace skerry {

// A colour gradient in fixed mode: each key's colour holds up to its time, no blending.
struct ColorGradient {
    struct ColorKey {
        float Time;
        engine::Rgba Color;
    };
    struct AlphaKey {
        float Time;
        float Alpha;
    };
    std::vector<ColorKey> ColorKeys;
    std::vector<AlphaKey> AlphaKeys;
    // The colour (with its alpha) at `t` in 0..1: the first key whose time is at or after t.
    engine::Rgba Evaluate(float t) const;
};

class ExtensionTools {
public:
    // The game's own generator; seeded from the run's seed when the game is registered.
    static constexpr RunValue<&RunPart::Rng> s_rng{};

    // Counts `label` from the number it shows to `to` over `time` seconds (default ease), writing each
    // value in plain decimal. A label that shows no number shows `to` from the first step.
    static engine::Tween& AnimateNumberLabel(int to, engine::Label& label, float time);
    static engine::Tween& AnimateNumberLabel(int from, int to, engine::Label& label, float time);

    // In [0, 1).
    static float NextFloat();
    static float NextFloat(float min, float max) { return min + (max - min) * NextFloat(); }
    // The elements ordered by a random key each (a stable sort on random keys).
    template <class T>
    static std::vector<T> Shuffle(const std::vector<T>& source) {
        std::vector<std::pair<uint32_t, size_t>> keys;
        for (size_t i = 0; i < source.size(); ++i) keys.emplace_back(s_rng->NextU32() >> 1, i);
        std::stable_sort(keys.begin(), keys.end(), [](auto& a, auto& b) { return a.first < b.first; });
        std::vector<T> out;
        out.reserve(source.size());
        for (auto& k : keys) out.push_back(source[k.second]);
        return out;
    }

    // Nothing for an empty list; else colour i of n holds up to time (i + 1) / n.
    static std::optional<ColorGradient> CreateFlatGradient(const std::vector<engine::Rgba>& colors);
    // Halfway in hue (along the shorter arc), saturation and value; alpha 1.
    static engine::Rgba MiddleColor(engine::Rgba colorA, engine::Rgba colorB);
    static float DistancePointToSegment(engine::Vec3 point, engine::Vec3 a, engine::Vec3 b);
    static engine::Vec3 GetMidPoint(engine::Vec3 a, engine::Vec3 b) { return (a + b) * 0.5f; }
    static engine::Vec3 ClampMagnitude(engine::Vec3 vector, float maxMagnitude);
    static engine::Vec3 DirectionTo(engine::Vec3 from, engine::Vec3 to);
    // Debug drawing for editors; the game draws nothing.
    static void DrawCircle(engine::Vec3, float, engine::Rgba = engine::Rgba::White(), int = 32) {}
    static void DrawCross(engine::Vec3, float, engine::Rgba = engine::Rgba::White()) {}

    // Moves `obj` to `target`'s position + `targetLocalEndPosition`, following `target` as it moves.
    static engine::Tween& MoveInTargetLocalSpace(engine::SceneObject& obj, engine::SceneObject& target,
                                                 engine::Vec3 targetLocalEndPosition, float duration);
    static engine::Tween& MoveInTargetLocalSpaceX(engine::SceneObject& obj, engine::SceneObject& target,
                                                  float targetLocalEndPositionX, float duration);
    // Turns `obj` to `target`'s rotation × `endValue`, following `target` as it turns.
    static engine::Tween& RotateQuaternionLocalSpace(engine::SceneObject& obj, engine::SceneObject& target,
                                                     engine::Quat endValue, float duration);
};

}  // namespace skerry
