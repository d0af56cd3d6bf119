// The timed-task scheduler.
#include "engine/Tasks.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "engine/SceneObject.h"

namespace engine {

namespace {
// Waits are floats, so 0.1f is really about 0.1000000015; a clock at 0.1 still meets it with this
// slack, instead of one frame late.
constexpr double k_Epsilon = 1e-6;
TaskScheduler* s_current = nullptr;
}  // namespace

// Each entry is a separate heap object, so references to it hold while tasks being resumed start
// others and the vector grows.
struct TaskScheduler::Entry {
    uint64_t id = 0;
    Task::Handle handle;
    Ref<SceneObject> owner;
    // Kept apart from the reference, so an owner that has been destroyed is not mistaken for no
    // owner.
    bool owned = false;
    uint32_t epoch = 0;
    uint64_t seq = 0;       // when the current wait began
    long suspendFrame = 0;  // frame in which the current wait began
    bool finished = false;
    bool running = false;  // inside resume()
};

void Task::promise_type::unhandled_exception() {
    try {
        // Rethrown only to learn its type. Since nothing leaves this function, the coroutine goes
        // on to its final suspend and Resume finishes it like a completed one.
        throw;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "skerry: a timed task stopped with an error: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "skerry: a timed task stopped with an unknown error\n");
    }
}

bool TaskHandle::IsRunning() const {
    return _id != 0 && _scheduler && _scheduler->IsRunning(_id);
}

void WaitSeconds::await_suspend(Task::Handle h) const {
    TaskScheduler* s = h.promise().scheduler;
    // The wait is stored as a deadline: 0.5 seconds begun at game time 10 gives 10.5.
    h.promise().wait = {TaskWait::Kind::GameSeconds, (s ? s->GameTime() : 0) + seconds, 0, {}};
}

void WaitRealSeconds::await_suspend(Task::Handle h) const {
    TaskScheduler* s = h.promise().scheduler;
    h.promise().wait = {TaskWait::Kind::RealSeconds, (s ? s->RealTime() : 0) + seconds, 0, {}};
}

TaskScheduler::TaskScheduler() : _previous(s_current) {
    s_current = this;
}

TaskScheduler::~TaskScheduler() {
    Clear();
    if (s_current == this) s_current = _previous;
}

TaskScheduler* TaskScheduler::Current() {
    return s_current;
}

void TaskScheduler::SetClock(double realTime, double gameTime, long frame) {
    _realTime = realTime;
    _gameTime = gameTime;
    _frame = frame;
}

TaskScheduler::Entry* TaskScheduler::Find(uint64_t id) const {
    for (auto& e : _entries)
        if (e->id == id) return e.get();
    return nullptr;
}

bool TaskScheduler::OwnerValid(const Entry& e) const {
    if (!e.owned) return true;
    SceneObject* o = e.owner.Get();
    // A changed epoch ends the task even if the object is active again by now.
    return o && o->ActiveInHierarchy() && o->ActivationEpoch() == e.epoch;
}

TaskHandle TaskScheduler::Start(const SceneObject* owner, Task task) {
    // The task parameter still owns its coroutine here and destroys it unrun.
    if (owner && !owner->ActiveInHierarchy()) return {};
    auto entry = std::make_unique<Entry>();
    entry->id = _nextId++;
    entry->handle = task.Release();
    // Must be set before the first resume, because the waits read their clock through it.
    entry->handle.promise().scheduler = this;
    entry->owner = owner;
    entry->owned = owner != nullptr;
    entry->epoch = owner ? owner->ActivationEpoch() : 0;
    Entry& e = *entry;
    _entries.push_back(std::move(entry));
    uint64_t id = e.id;
    Resume(e);
    return TaskHandle(id, this);
}

void TaskScheduler::Resume(Entry& e) {
    e.running = true;
    e.handle.resume();
    e.running = false;
    // The second test catches a task stopped from inside itself: it ran on to its next suspension,
    // and only now can its frame be destroyed.
    if (e.handle.done() || e.finished) {
        Finish(e);
        return;
    }
    e.seq = _nextSeq++;
    e.suspendFrame = _frame;
}

void TaskScheduler::Finish(Entry& e) {
    e.finished = true;
    // A running coroutine may not be destroyed, so then only the mark is set and Resume completes
    // the job. Clearing the handle makes a second call harmless.
    if (e.handle && !e.running) {
        e.handle.destroy();
        e.handle = nullptr;
    }
}

void TaskScheduler::Stop(TaskHandle handle) {
    if (Entry* e = Find(handle.Id())) Finish(*e);
}

void TaskScheduler::StopAllOwnedBy(const SceneObject& owner) {
    for (size_t i = 0; i < _entries.size(); ++i) {
        Entry& e = *_entries[i];
        SceneObject* o = e.owner.Get();
        if (e.owned && !e.finished && o && o->IsUnder(owner)) Finish(e);
    }
}

bool TaskScheduler::IsRunning(uint64_t id) const {
    const Entry* e = Find(id);
    // The owner is checked here too, since an entry whose owner went inactive is not marked
    // finished until the next Run.
    return e && !e->finished && OwnerValid(*e);
}

int TaskScheduler::RunningCount() const {
    int n = 0;
    for (auto& e : _entries)
        if (!e->finished && OwnerValid(*e)) ++n;
    return n;
}

void TaskScheduler::Run() {
    // Readiness is settled for all tasks before any resumes, so a task waiting for one that ends
    // in this pass goes on in the next frame.
    std::vector<Entry*> due;
    for (auto& ptr : _entries) {
        Entry& e = *ptr;
        if (e.finished) continue;
        if (!OwnerValid(e)) {
            Finish(e);
            continue;
        }
        if (e.suspendFrame >= _frame) continue;  // began its wait in this very frame
        const TaskWait& w = e.handle.promise().wait;
        bool ready = false;
        switch (w.kind) {
            case TaskWait::Kind::None:
            case TaskWait::Kind::Frame:
                ready = true;
                break;
            case TaskWait::Kind::GameSeconds:
                ready = _gameTime + k_Epsilon >= w.until;
                break;
            case TaskWait::Kind::RealSeconds:
                ready = _realTime + k_Epsilon >= w.until;
                break;
            case TaskWait::Kind::Condition:
                ready = !w.condition || w.condition();
                break;
            case TaskWait::Kind::Task:
                ready = !IsRunning(w.taskId);
                break;
        }
        if (ready) due.push_back(&e);
    }
    // Entries lie in start order; sorting by seq puts a task that began waiting at 2 before an
    // older one that waited again at 4.
    std::stable_sort(due.begin(), due.end(), [](Entry* a, Entry* b) { return a->seq < b->seq; });
    for (Entry* e : due) {
        // An earlier task may have stopped this one or switched its owner off.
        if (e->finished) continue;
        if (!OwnerValid(*e)) {
            Finish(*e);
            continue;
        }
        Resume(*e);
    }
    // Finished entries leave only here, after the loops; a running one stays because its Resume
    // call still uses it.
    std::erase_if(_entries, [](const std::unique_ptr<Entry>& e) { return e->finished && !e->running; });
}

void TaskScheduler::Clear() {
    for (auto& e : _entries) {
        // The handle does not own its coroutine, so dropping the entry alone would leak the frame.
        if (e->handle && !e->running) e->handle.destroy();
        e->handle = nullptr;
    }
    _entries.clear();
}

}  // namespace engine
