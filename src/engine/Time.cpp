// Fixed-step clock.
#include "engine/Time.h"

namespace engine {

void Time::BeginFrame() {
    _unscaledDelta = Step();
    _delta = _unscaledDelta * _timeScale;
    ++_realSteps;
    _gameSteps += _timeScale;
    if (!_held) ++_playSteps;
    _realTime = _realBase + static_cast<double>(_realSteps) / _targetFrameRate;
    _gameTime = _gameBase + _gameSteps / _targetFrameRate;
    _playTime = _playBase + static_cast<double>(_playSteps) / _targetFrameRate;
}

void Time::SetTargetFrameRate(int fps) {
    // Steps counted so far were each worth 1 / the old rate, so the time reached is kept before
    // the counts restart; otherwise 60 steps at 30 (2 s) would read as 1 s at 60.
    _realBase = _realTime;
    _gameBase = _gameTime;
    _playBase = _playTime;
    _realSteps = 0;
    _gameSteps = 0;
    _playSteps = 0;
    _targetFrameRate = fps < 1 ? 1 : fps;
}

}  // namespace engine
