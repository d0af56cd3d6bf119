/*
 * Works out the interval as a centre, drawn from the plain rate towards one half, plus and minus a
 * half-width.
 */
#include "util/WinRate.h"

#include <algorithm>
#include <cmath>

namespace skerry {

std::array<double, 2> WilsonInterval(int successes, int trials) {
    if (trials <= 0) return {0, 1};
    constexpr double z = 1.959963984540054;  // the normal quantile of 97.5 %
    const double n = trials;
    const double p = successes / n;
    const double denominator = 1 + z * z / n;
    const double centre = (p + z * z / (2 * n)) / denominator;
    const double half = z * std::sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / denominator;
    // At no successes centre and half are equal, so rounding alone could take low below 0.
    return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

}  // namespace skerry
