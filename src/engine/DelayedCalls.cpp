// Delayed calls.
#include "engine/DelayedCalls.h"

#include <algorithm>

namespace engine {

namespace {
// Fixed steps of 1/30 s do not add up exactly; a call due "now" must not slip a frame.
constexpr double k_Epsilon = 1e-6;
}  // namespace

uint64_t DelayedCalls::Schedule(const Tracked* owner, float seconds, std::function<void()> fn) {
    uint64_t id = _nextId++;
    _calls.push_back(
        {id, Ref<Tracked>(owner), owner != nullptr, _now + std::max(0.0f, seconds), std::move(fn)});
    return id;
}

void DelayedCalls::Cancel(uint64_t id) {
    std::erase_if(_calls, [id](const Call& c) { return c.id == id; });
}

bool DelayedCalls::IsPending(uint64_t id) const {
    return std::any_of(_calls.begin(), _calls.end(), [id](const Call& c) { return c.id == id; });
}

void DelayedCalls::Run() {
    // Only calls that exist now may run; the ones they schedule wait for a later frame.
    uint64_t lastId = _nextId - 1;
    std::vector<uint64_t> due;
    for (const Call& c : _calls)
        if (c.id <= lastId && c.due <= _now + k_Epsilon) due.push_back(c.id);
    for (uint64_t id : due) {
        auto it = std::find_if(_calls.begin(), _calls.end(), [id](const Call& c) { return c.id == id; });
        if (it == _calls.end()) continue;  // cancelled by an earlier call
        Call call = std::move(*it);
        _calls.erase(it);
        if (call.owned && !call.owner) continue;
        call.fn();
    }
}

}  // namespace engine
