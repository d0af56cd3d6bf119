// Fixed-step clock.
#include "engine/Time.h"

namespace engine {

void Time::BeginFrame() {
    _unscaledDelta = Step();
    _delta = _unscaledDelta * _timeScale;
    ++_realSteps;
    _gameSteps += _timeScale;
    _realTime = _realBase + static_cast<double>(_realSteps) / _targetFrameRate;
    _gameTime = _gameBase + _gameSteps / _targetFrameRate;
}

void Time::SetTargetFrameRate(int fps) {
    _realBase = _realTime;
    _gameBase = _gameTime;
    _realSteps = 0;
    _gameSteps = 0;
    _targetFrameRate = fps < 1 ? 1 : fps;
}

}  // namespace engine
