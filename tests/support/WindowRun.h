// What the tests that step the program's own window loop pass by pass share.
#pragma once

#include <functional>

#include "app/Runner.h"

namespace skerry_test {

// Window passes of `runner` until `done` holds or `passes` have run (about 1/30 s each while shown);
// false if the run ended first or `done` never held.
inline bool PumpUntil(skerry_app::Runner& runner, const std::function<bool()>& done, int passes) {
    for (int i = 0; i < passes; ++i) {
        if (done()) return true;
        if (!runner.WindowPass()) return false;
    }
    return done();
}

}  // namespace skerry_test
