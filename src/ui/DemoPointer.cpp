// The pretend finger's cycle.
#include "ui/DemoPointer.h"

#include "engine/Ease.h"

namespace skerry {

PointerSample DemoPointer::Step(engine::Vec2 from, engine::Vec2 to) {
    int f = _next;
    _last = f;
    _next = (f + 1) % k_CycleFrames;
    constexpr int k_TravelStart = k_WaitFrames + k_HoldFrames;
    PointerSample s{f == k_PressFrame, from};
    if (f >= k_TravelStart + k_TravelFrames) {
        s.Position = to;
    } else if (f >= k_TravelStart) {
        // A hand picks up speed and settles, as a real drag does.
        float t = static_cast<float>(f - k_TravelStart + 1) / k_TravelFrames;
        s.Position = from + (to - from) * engine::Evaluate(engine::Ease::InOutSine, t);
    }
    return s;
}

}  // namespace skerry
