// Fixed-step clock.
#include "engine/Time.h"

namespace engine {

void Time::BeginFrame() {
    _unscaledDelta = Step();
    _delta = _unscaledDelta * _timeScale;
    _realTime += _unscaledDelta;
    _gameTime += _delta;
    if (!_held) _playTime += _unscaledDelta;
}

}  // namespace engine
