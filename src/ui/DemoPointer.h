// A pretend finger that acts out one drag, over and over, for the tutorial hand to follow.
#pragma once

#include "engine/Math.h"
#include "tools/HandFollow.h"

namespace skerry {

// One cycle, one step a frame: the finger waits on the start point, presses, holds a moment, carries
// over to the end point, rests there, and starts again on the start point. The points are passed every
// frame, so the drag keeps up with a moving shop or camera.
class DemoPointer {
public:
    // A trailing hand needs about 17 frames to come back from the far end of the map; the rest is a
    // beat on the piece, so the press reads as a press on it and not one in flight.
    static constexpr int k_WaitFrames = 24;
    static constexpr int k_HoldFrames = 10;
    static constexpr int k_TravelFrames = 30;
    static constexpr int k_RestFrames = 20;
    static constexpr int k_CycleFrames = k_WaitFrames + k_HoldFrames + k_TravelFrames + k_RestFrames;
    // The frame of the cycle that presses.
    static constexpr int k_PressFrame = k_WaitFrames;

    // The next step starts the cycle again.
    void Restart() { _next = 0; }
    // Advances one frame and returns the finger for it, in the same units as `from` and `to`.
    PointerSample Step(engine::Vec2 from, engine::Vec2 to);
    // The frame of the cycle the last step showed (0 .. k_CycleFrames - 1), −1 before the first step.
    int CycleFrame() const { return _last; }

private:
    int _next = 0;
    int _last = -1;
};

}  // namespace skerry
