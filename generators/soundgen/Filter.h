// A state-variable filter whose cutoff may change every sample without blowing up.
#pragma once

#include <cmath>
#include <numbers>

namespace soundgen {

// Trapezoidal-integrator form: stays stable and in tune under fast cutoff sweeps.
class Filter {
public:
    struct Outputs {
        float Low, Band, High;
    };

    // Filters one sample with the given cutoff (Hz, below half the sample rate) and resonance Q (> 0).
    Outputs Step(float input, double cutoff, double q, int sampleRate) {
        const double g = std::tan(std::numbers::pi * cutoff / sampleRate);
        const double k = 1.0 / q;
        const double a1 = 1.0 / (1.0 + g * (g + k));
        const double a2 = g * a1;
        const double a3 = g * a2;
        const double v3 = input - _ic2;
        const double v1 = a1 * _ic1 + a2 * v3;
        const double v2 = _ic2 + a2 * _ic1 + a3 * v3;
        _ic1 = 2.0 * v1 - _ic1;
        _ic2 = 2.0 * v2 - _ic2;
        return {static_cast<float>(v2), static_cast<float>(v1), static_cast<float>(input - k * v1 - v2)};
    }

private:
    double _ic1 = 0.0;
    double _ic2 = 0.0;
};

}  // namespace soundgen
