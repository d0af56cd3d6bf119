// The global pause flag; pausing stops game time.
#pragma once

namespace skerry {

class PauseStatus {
public:
    static bool IsPaused() { return _pause; }
    // Sets the flag and the time scale to 0.
    static void Pause();
    // Clears the flag and sets the time scale to 1.
    static void UnPause();

    static bool _pause;
};

}  // namespace skerry
