// Timed tasks: C++20 coroutines that wait for game seconds, a frame, a condition or another task.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
#else
// Older libc++ (the web build's) has the coroutine library only under its pre-standard name.
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace std
#endif
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Ref.h"

namespace engine {

class SceneObject;
class TaskScheduler;

// What a suspended task waits for.
struct TaskWait {
    enum class Kind { None, Frame, GameSeconds, RealSeconds, Condition, Task };
    Kind kind = Kind::None;
    double until = 0;
    uint64_t taskId = 0;
    std::function<bool()> condition;
};

// The return type of a timed-task coroutine. Hand it to TaskScheduler::Start (or Engine::StartTask).
class Task {
public:
    struct promise_type {
        TaskWait wait;
        TaskScheduler* scheduler = nullptr;  // the one it was started on, whose clock its waits read
        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task(Task&& o) noexcept : _handle(o._handle) { o._handle = nullptr; }
    Task& operator=(Task&&) = delete;
    ~Task() {
        if (_handle) _handle.destroy();
    }
    Handle Release() {
        Handle h = _handle;
        _handle = nullptr;
        return h;
    }

private:
    explicit Task(Handle h) : _handle(h) {}
    Handle _handle;
};

// A running task's handle: a plain id, safe to keep after the task ends.
class TaskHandle {
public:
    TaskHandle() = default;
    TaskHandle(uint64_t id, const TaskScheduler* scheduler) : _id(id), _scheduler(scheduler) {}
    uint64_t Id() const { return _id; }
    bool IsSet() const { return _id != 0; }
    // True while the task runs: not finished, not stopped, and its owner still active and alive.
    bool IsRunning() const;

    // `co_await handle;` waits until that task has ended (at once if it already has).
    bool await_ready() const { return !IsRunning(); }
    void await_suspend(Task::Handle h) const { h.promise().wait = {TaskWait::Kind::Task, 0, _id, {}}; }
    void await_resume() const {}

private:
    uint64_t _id = 0;
    const TaskScheduler* _scheduler = nullptr;  // ids count per scheduler
};

// `co_await WaitSeconds(s);` resumes on the first frame at least `s` game seconds later.
struct WaitSeconds {
    float seconds;
    bool await_ready() const { return false; }
    void await_suspend(Task::Handle h) const;
    void await_resume() const {}
};

// `co_await WaitRealSeconds(s);` counts real time instead (runs at time scale 0).
struct WaitRealSeconds {
    float seconds;
    bool await_ready() const { return false; }
    void await_suspend(Task::Handle h) const;
    void await_resume() const {}
};

// `co_await NextFrame{};` resumes in the next frame's task phase.
struct NextFrame {
    bool await_ready() const { return false; }
    void await_suspend(Task::Handle h) const { h.promise().wait = {TaskWait::Kind::Frame, 0, 0, {}}; }
    void await_resume() const {}
};

// `co_await WaitUntil(cond);` checks `cond` once per frame from the next frame on.
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(Task::Handle h) const {
        h.promise().wait = {TaskWait::Kind::Condition, 0, 0, condition};
    }
    void await_resume() const {}
};

// Runs timed tasks in the task phase of each frame (after the frame hooks, before delayed calls).
// A task runs at once when started, up to its first wait. Tasks due in the same frame resume in the
// order in which they began their waits. A task started with an owner ends, without resuming again,
// as soon as that object is deactivated or destroyed.
class TaskScheduler {
public:
    TaskScheduler();
    ~TaskScheduler();
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    // Starts `task` bound to `owner` (may be null: then only Stop or completion ends it). Returns an
    // unset handle, and never runs the task, when the owner is not active in the scene.
    TaskHandle Start(const SceneObject* owner, Task task);
    // Ends a task without resuming it again; unknown ids are ignored. Safe to call from inside it.
    void Stop(TaskHandle handle);
    // Ends every task owned by `owner` or by objects under it.
    void StopAllOwnedBy(const SceneObject& owner);
    bool IsRunning(uint64_t id) const;
    int RunningCount() const;

    // Engine only.
    void SetClock(double realTime, double gameTime, long frame);
    void Run();
    void Clear();

    // The scheduler of the newest engine alive, for code with no object at hand; a task's own waits
    // and handles use the scheduler it was started on.
    static TaskScheduler* Current();
    double RealTime() const { return _realTime; }
    double GameTime() const { return _gameTime; }

private:
    struct Entry;
    Entry* Find(uint64_t id) const;
    bool OwnerValid(const Entry& e) const;
    void Resume(Entry& e);
    void Finish(Entry& e);

    std::vector<std::unique_ptr<Entry>> _entries;
    uint64_t _nextId = 1;
    uint64_t _nextSeq = 1;
    double _realTime = 0;
    double _gameTime = 0;
    long _frame = -1;  // tasks started before the first frame resume in it
    TaskScheduler* _previous = nullptr;
};

}  // namespace engine
