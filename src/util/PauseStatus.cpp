// The global pause flag.
#include "util/PauseStatus.h"

#include "engine/Engine.h"

namespace skerry {

// A run-wide flag, read and set with no object at hand: it is the run's, and it holds the run's clock.

bool PauseStatus::IsPaused() {
    GameContext* run = GameContext::Current();
    return run && run->Run().Paused;
}

void PauseStatus::Pause() {
    if (GameContext* run = GameContext::Current()) {
        run->Run().Paused = true;
        run->GetEngine().GetTime().SetTimeScale(0);
    }
}

void PauseStatus::UnPause() {
    if (GameContext* run = GameContext::Current()) {
        run->Run().Paused = false;
        run->GetEngine().GetTime().SetTimeScale(1);
    }
}

}  // namespace skerry
