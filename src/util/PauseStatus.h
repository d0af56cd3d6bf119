// The global pause flag; pausing stops game time.
#pragma once

#include "game/GameContext.h"

namespace skerry {

class PauseStatus {
public:
    // False with no engine running.
    static bool IsPaused();
    // Sets the flag and the time scale to 0 (nothing with no engine running).
    static void Pause();
    // Clears the flag and sets the time scale to 1.
    static void UnPause();

    // The flag, kept in the run's context.
    static constexpr RunValue<&RunPart::Paused> _pause{};
};

}  // namespace skerry
