// Reproducible white noise, the same on every machine (the standard distributions are not).
#pragma once

#include <cstdint>

namespace soundgen {

class Noise {
public:
    explicit Noise(std::uint32_t seed) : _state(seed ? seed : 1u) {}

    // Uniform in [-1, 1).
    float Next() {
        // xorshift32: tiny, and good enough for sound.
        _state ^= _state << 13;
        _state ^= _state >> 17;
        _state ^= _state << 5;
        return static_cast<float>(static_cast<double>(_state) / 2147483648.0 - 1.0);
    }

private:
    std::uint32_t _state;
};

}  // namespace soundgen
