// The engine's shared random generator; one seed drives a whole run.
#pragma once

#include <cstdint>

#include "engine/Math.h"

namespace engine {

// A small deterministic generator (xoshiro128**, seeded through splitmix64) with its own mappings to
// ranges, so a seed gives the same numbers with every compiler and standard library.
class Random {
public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);

    uint32_t NextU32();
    // Uniform float in [0, 1], both ends included.
    float Value();
    // Uniform int in [min, max); returns min when max <= min.
    int Range(int min, int max);
    // Uniform float in [min, max].
    float Range(float min, float max);
    // Uniform point inside the unit sphere.
    Vec3 InsideUnitSphere();

private:
    uint32_t _s[4];
};

}  // namespace engine
