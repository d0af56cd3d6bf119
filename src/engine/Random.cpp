// Deterministic random numbers.
#include "engine/Random.h"

namespace engine {
namespace {
// Spreads a 64-bit seed over four state words, then steps that state for each draw. Floats, ranges
// and points all consume the same sequence, so adding or removing one call shifts the results of
// those after it.
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
uint32_t Rotl(uint32_t x, int k) {
    // k must stay within 1 to 31, as a shift by 32 is undefined.
    return (x << k) | (x >> (32 - k));
}
}  // namespace

void Random::Seed(uint64_t seed) {
    uint64_t x = seed;
    uint64_t a = SplitMix(x);
    uint64_t b = SplitMix(x);
    _s[0] = static_cast<uint32_t>(a);
    _s[1] = static_cast<uint32_t>(a >> 32);
    _s[2] = static_cast<uint32_t>(b);
    _s[3] = static_cast<uint32_t>(b >> 32);
}

uint32_t Random::NextU32() {
    // Taken from the old state, before the steps below change it.
    uint32_t result = Rotl(_s[1] * 5, 7) * 9;
    uint32_t t = _s[1] << 9;
    _s[2] ^= _s[0];
    _s[3] ^= _s[1];
    _s[1] ^= _s[2];
    _s[0] ^= _s[3];
    _s[2] ^= t;
    _s[3] = Rotl(_s[3], 11);
    return result;
}

float Random::Value() {
    // 24 bits map exactly onto floats; dividing by 2^24 - 1 makes 1.0 reachable.
    return static_cast<float>(NextU32() >> 8) / 16777215.0f;
}

int Random::Range(int min, int max) {
    // Returns without a draw, so the sequence does not move.
    if (max <= min) return min;
    // Widened before subtracting, so a span wider than int cannot overflow.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    // Multiply-shift keeps the bias below 2^-32 for the small spans the game uses.
    uint64_t r = (static_cast<uint64_t>(NextU32()) * span) >> 32;
    // With min 1 and max 7 the span is 6: a draw of 0x80000000 gives r = 3 and returns 4.
    return static_cast<int>(min + static_cast<int64_t>(r));
}

float Random::Range(float min, float max) {
    return min + (max - min) * Value();
}

Vec3 Random::InsideUnitSphere() {
    for (;;) {
        // Braces fix the draw order as x, y, z.
        Vec3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (p.SqrMagnitude() <= 1.0f) return p;
    }
}

}  // namespace engine
