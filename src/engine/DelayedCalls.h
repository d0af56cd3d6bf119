// One-shot calls after a delay of real time, bound to an owner and dropped with it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/Ref.h"

namespace engine {

// Delayed calls count real (unscaled) seconds, so they run while the time scale is 0; they wait while the
// engine's clock is held (Time::SetHeld, a pause menu), counting on where they stopped. They run in the
// delayed-call phase of the frame (after timed tasks, before tweens); calls due in the same frame run
// in the order they were scheduled. A call scheduled during that phase runs on a later frame.
class DelayedCalls {
public:
    // Runs `fn` once, `seconds` of real time from now, unless `owner` (may be null) is destroyed first.
    uint64_t Schedule(const Tracked* owner, float seconds, std::function<void()> fn);
    // Drops a pending call; unknown or finished ids are ignored.
    void Cancel(uint64_t id);
    bool IsPending(uint64_t id) const;
    int PendingCount() const { return static_cast<int>(_calls.size()); }

    // Engine only: the play time (Time::PlayTime) of the frame being run (delays count from it).
    void SetNow(double realTime) { _now = realTime; }
    // Engine only: runs what is due now.
    void Run();
    void Clear() { _calls.clear(); }

private:
    struct Call {
        uint64_t id;
        Ref<Tracked> owner;
        bool owned;
        double due;
        std::function<void()> fn;
    };
    std::vector<Call> _calls;  // in scheduling order
    uint64_t _nextId = 1;
    double _now = 0;
};

}  // namespace engine
