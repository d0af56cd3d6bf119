// The win rate's confidence interval, shared by the bot's batches and the map designer's tools.
#pragma once

#include <array>

namespace skerry {

// The Wilson score interval at 95 % of `successes` in `trials`, as [low, high] in 0..1; [0, 1] for no
// trials. Unlike the plain normal one it stays inside 0..1 and is honest at 0 and at all successes.
std::array<double, 2> WilsonInterval(int successes, int trials);

}  // namespace skerry
