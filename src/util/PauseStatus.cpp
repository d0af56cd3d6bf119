// The global pause flag.
#include "util/PauseStatus.h"

#include "engine/Engine.h"

namespace skerry {

bool PauseStatus::_pause = false;

void PauseStatus::Pause() {
    _pause = true;
    if (engine::Engine* e = engine::Engine::Current()) e->GetTime().SetTimeScale(0);
}

void PauseStatus::UnPause() {
    _pause = false;
    if (engine::Engine* e = engine::Engine::Current()) e->GetTime().SetTimeScale(1);
}

}  // namespace skerry
