// The one clock of a run: fixed-step game time (scaled) and real application time (unscaled).
#pragma once

namespace engine {

// Advanced only by Engine::Frame, by exactly 1 / TargetFrameRate real seconds per frame: the headless
// loop runs frames back to back, the window loop paces the same steps to the wall clock. Never read the
// system clock for game logic: pause (time scale 0) would not pause it.
class Time {
public:
    // Game seconds of the current frame (real step × time scale).
    float DeltaTime() const { return static_cast<float>(_delta); }
    // Real seconds of the current frame, unaffected by the time scale.
    float UnscaledDeltaTime() const { return static_cast<float>(_unscaledDelta); }
    // Game seconds since the start of the run.
    double GameTime() const { return _gameTime; }
    // Real application seconds since the start of the run.
    double RealTime() const { return _realTime; }
    // Real seconds the game has run unheld: the clock of delayed calls and real-time waits. It stops
    // while held (a pause menu), where real time and frames go on.
    double PlayTime() const { return _playTime; }
    bool Held() const { return _held; }
    // Holds or releases the play clock from the next frame on.
    void SetHeld(bool held) { _held = held; }
    // Frames completed so far; the frame being run has index FrameCount().
    long FrameCount() const { return _frame; }
    float TimeScale() const { return _timeScale; }
    // 0 stops game time (tasks waiting for game seconds stop; delayed calls go on).
    void SetTimeScale(float scale) { _timeScale = scale < 0 ? 0 : scale; }
    int TargetFrameRate() const { return _targetFrameRate; }
    // Frames per second; values below 1 are taken as 1. The clocks go on from where they are.
    void SetTargetFrameRate(int fps);
    // Real seconds one frame covers at the current target rate.
    double Step() const { return 1.0 / _targetFrameRate; }

    // Starts a frame: advances the clocks by one step. Called by the engine only.
    void BeginFrame();
    // Ends a frame. Called by the engine only.
    void EndFrame() { ++_frame; }

private:
    // Both clocks are counted in steps and divided, never summed: a sum of 1/30 drifts (six million
    // steps came to 200,000 s plus one frame), a count stays exact.
    double _delta = 0;
    double _unscaledDelta = 0;
    double _gameTime = 0;
    double _realTime = 0;
    double _playTime = 0;
    bool _held = false;
    double _realBase = 0, _gameBase = 0, _playBase = 0;  // the clocks when the rate last changed
    long _realSteps = 0;                                 // steps since then
    double _gameSteps = 0;                               // the same, each weighted by its time scale
    long _playSteps = 0;                                 // the same, while not held
    long _frame = 0;
    float _timeScale = 1;
    int _targetFrameRate = 30;
};

}  // namespace engine
