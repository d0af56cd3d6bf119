// The global pause flag.
#include "util/PauseStatus.h"

#include "engine/Engine.h"

namespace skerry {

bool PauseStatus::_pause = false;

void PauseStatus::Pause() {
    _pause = true;
    // A run-wide flag, set with no object at hand: it stops the run's clock.
    if (engine::Engine* e = engine::Engine::Current()) e->GetTime().SetTimeScale(0);
}

void PauseStatus::UnPause() {
    _pause = false;
    if (engine::Engine* e = engine::Engine::Current()) e->GetTime().SetTimeScale(1);  // as in Pause
}

}  // namespace skerry
