// Tween timing: delay, loops, yoyo, completion; sequences of tweens and callbacks.
#include "engine/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/SceneObject.h"
#include "engine/TweenService.h"

namespace engine {

Tween& Tween::SetLoops(int loops, LoopType type) {
    // 0 plays once and every negative count becomes -1, so the stored count is never 0 and a test
    // for below 0 is enough to find an endless tween.
    _state->loops = loops == 0 ? 1 : (loops < 0 ? -1 : loops);
    _state->yoyo = type == LoopType::Yoyo;
    return *this;
}

Tween& Tween::SetOwner(const Tracked* owner) {
    _state->owner = owner;
    // An empty `owner` could mean never bound or already destroyed. This flag tells them apart for
    // OwnerAlive; passing null unbinds the tween.
    _state->owned = owner != nullptr;
    return *this;
}

float Tween::FullDuration() const {
    // With an infinite length the end test in Goto never succeeds, whatever the duration of one
    // loop.
    if (_state->loops < 0) return std::numeric_limits<float>::infinity();
    return Duration() * static_cast<float>(_state->loops);
}

// The kind tag alone decides the cast, so it must match the class that was built. A new kind needs
// a case here, in Render and in Calls. A sequence has nothing to capture: its elements take their
// start values when they first play.
void Tween::Startup() {
    switch (_state->kind) {
        case Kind::Float:
            return static_cast<ValueTween<float>*>(this)->Start();
        case Kind::Int:
            return static_cast<ValueTween<int>*>(this)->Start();
        case Kind::Vec3:
            return static_cast<ValueTween<Vec3>*>(this)->Start();
        case Kind::Rgba:
            return static_cast<ValueTween<Rgba>*>(this)->Start();
        case Kind::FloatField:
            return static_cast<FieldTween<float>*>(this)->Start();
        case Kind::RgbaField:
            return static_cast<FieldTween<Rgba>*>(this)->Start();
        case Kind::Curve:
            return static_cast<CurveTween*>(this)->Start();
        case Kind::Object:
            return static_cast<ObjectTween*>(this)->Start();
        case Kind::Rotate:
            return static_cast<RotateTween*>(this)->Start();
        case Kind::Sequence:
            return;
    }
}

void Tween::Render(float time, bool forward) {
    switch (_state->kind) {
        case Kind::Float:
            return static_cast<ValueTween<float>*>(this)->Show(time);
        case Kind::Int:
            return static_cast<ValueTween<int>*>(this)->Show(time);
        case Kind::Vec3:
            return static_cast<ValueTween<Vec3>*>(this)->Show(time);
        case Kind::Rgba:
            return static_cast<ValueTween<Rgba>*>(this)->Show(time);
        case Kind::FloatField:
            return static_cast<FieldTween<float>*>(this)->Show(time);
        case Kind::RgbaField:
            return static_cast<FieldTween<Rgba>*>(this)->Show(time);
        case Kind::Curve:
            return static_cast<CurveTween*>(this)->Show(time);
        case Kind::Object:
            return static_cast<ObjectTween*>(this)->Show(time);
        case Kind::Rotate:
            return static_cast<RotateTween*>(this)->Show(time);
        case Kind::Sequence:
            return static_cast<Sequence*>(this)->Show(time, forward);
    }
}

// The reference points into the tween's own block, not into its state, so it stays good when the
// state moves.
Callbacks& Tween::Calls() {
    switch (_state->kind) {
        case Kind::Float:
            return static_cast<ValueTween<float>*>(this)->_calls;
        case Kind::Int:
            return static_cast<ValueTween<int>*>(this)->_calls;
        case Kind::Vec3:
            return static_cast<ValueTween<Vec3>*>(this)->_calls;
        case Kind::Rgba:
            return static_cast<ValueTween<Rgba>*>(this)->_calls;
        case Kind::FloatField:
            return static_cast<FieldTween<float>*>(this)->_calls;
        case Kind::RgbaField:
            return static_cast<FieldTween<Rgba>*>(this)->_calls;
        case Kind::Curve:
            return static_cast<CurveTween*>(this)->_calls;
        case Kind::Object:
            return static_cast<ObjectTween*>(this)->_calls;
        case Kind::Rotate:
            return static_cast<RotateTween*>(this)->_calls;
        case Kind::Sequence:
            break;
    }
    return static_cast<Sequence*>(this)->_calls;
}

void Tween::OnLoopRestart() {
    if (_state->kind == Kind::Sequence) static_cast<Sequence*>(this)->Restart();
}

// Startup, Render and the callbacks may run code that makes tweens, which moves the state: it is read
// through `_state` again after each of them.

void Tween::Kill(bool complete) {
    // An ended tween is left as it is, so a second Kill cannot run the completion callback again.
    if (!_state->Playing()) return;
    if (complete && OwnerAlive()) {
        if (!_state->started) {
            // Set before Startup, so that code run from a getter which reaches this tween again
            // does not capture the start values twice.
            _state->started = true;
            Startup();
        }
        Goto(FullDuration() == std::numeric_limits<float>::infinity() ? Duration() : FullDuration());
        // Goto has already completed a finite tween. An endless one has no end to reach there, so
        // its completion runs here.
        if (!_state->complete) Complete();
    }
    _state->killed = true;
    ++s_kills;
}

bool Tween::Advance(float dt) {
    if (!_state->Playing()) return false;
    if (!OwnerAlive()) {
        _state->killed = true;
        return false;
    }
    _state->elapsed += dt;
    // `elapsed` counts the delay too. Fifteen steps of 1/30 s may sum to just under 0.5, and the
    // epsilon still starts a tween delayed by 0.5 s on that step; the clamp further down then
    // keeps `t` from going below 0.
    if (_state->elapsed + k_TweenTimeEpsilon < _state->delay) return true;
    if (!_state->started) {
        _state->started = true;
        Startup();
    }
    float t = std::max(0.0f, _state->elapsed - _state->delay);
    // Most steps stay inside the loop played last and short of the end: one render.
    if (float time; _state->InLastLoop(t, time)) {
        // `time` already comes mirrored for a yoyo's odd loops, so only the direction is worked
        // out here.
        Render(time, !(_state->yoyo && _state->lastLoop % 2 == 1));
        // The owner is checked again because the render may have run code that destroyed it.
        if (_state->hasOnUpdate && OwnerAlive()) Calls().onUpdate();
        // Asked afresh, since a setter or the update callback may have killed the tween.
        return _state->Playing();
    }
    Goto(t);
    return _state->Playing();
}

void Tween::Goto(float t) {
    // Sequence::Show calls this without going through Advance, so a tween inside a sequence
    // captures its start values here, when the timeline first reaches it.
    if (!_state->started) {
        _state->started = true;
        Startup();
    }
    float d = Duration();
    float full = FullDuration();
    // A tween of zero length with finite loops ends on its first call, as its full length is 0.
    if (t + k_TweenTimeEpsilon >= full) {
        // Land exactly on the end: the last loop's end, or its start for a yoyo ending backwards.
        int last = _state->loops - 1;
        // Two yoyo loops give last = 1, which is odd, so the tween ends at time 0, on its start
        // value; three loops end on the end value.
        bool backwards = _state->yoyo && (last % 2 == 1);
        if (last != _state->lastLoop) {
            _state->lastLoop = last;
            OnLoopRestart();
        }
        Render(backwards ? 0.0f : d, !backwards);
        if (_state->hasOnUpdate && OwnerAlive()) Calls().onUpdate();
        Complete();
        return;
    }
    // With d = 0.5 and t = 1.2 this is loop 2 with 0.2 s local. The epsilon puts a `t` a hair
    // short of a bound into the next loop, where the clamp turns the tiny negative local time into
    // 0. Only an endless tween gets here with d = 0, and it stays in loop 0.
    int loop = d > 0 ? static_cast<int>(std::floor((t + k_TweenTimeEpsilon) / d)) : 0;
    float local = std::max(0.0f, t - static_cast<float>(loop) * d);
    if (loop != _state->lastLoop) {
        // Finish the loop we left so nothing stops short of its end, then start the new one.
        bool prevBackwards = _state->yoyo && (_state->lastLoop % 2 == 1);
        Render(prevBackwards ? 0.0f : d, !prevBackwards);
        _state->lastLoop = loop;
        OnLoopRestart();
    }
    bool backwards = _state->yoyo && (loop % 2 == 1);
    // For d = 1 and t = 1.25 in a yoyo, loop 1 runs backwards and shows 1 - 0.25 = 0.75.
    Render(backwards ? d - local : local, !backwards);
    if (_state->hasOnUpdate && OwnerAlive()) Calls().onUpdate();
}

void Tween::Complete() {
    // Set before the callback, so a Kill from inside it finds the tween over and returns at once.
    _state->complete = true;
    if (Callbacks& calls = Calls(); calls.onComplete && OwnerAlive()) {
        auto fn = calls.onComplete;  // the callback may kill or replace this tween
        fn();
    }
}

// ---- Scene object kinds

namespace {
Vec3 Read(const SceneObject& o, ObjectTween::Property property) {
    switch (property) {
        case ObjectTween::Property::Position:
            return o.Position();
        case ObjectTween::Property::LocalPosition:
            return o.LocalPosition();
        case ObjectTween::Property::LocalScale:
            return o.LocalScale();
    }
    return {};
}
void Write(SceneObject& o, ObjectTween::Property property, Vec3 v) {
    switch (property) {
        case ObjectTween::Property::Position:
            return o.SetPosition(v);
        case ObjectTween::Property::LocalPosition:
            return o.SetLocalPosition(v);
        case ObjectTween::Property::LocalScale:
            return o.SetLocalScale(v);
    }
}
// Returns a reference, so one helper serves both reading and assigning. Anything but 0 and 1 means
// z; Show handles the negative "all axes" value before it gets here.
float& AxisOf(Vec3& v, int axis) {
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}
}  // namespace

ObjectTween::ObjectTween(SceneObject& object, Property property, int axis, Vec3 end, float duration)
    : Tween(Kind::Object, duration), _object(&object), _property(property), _axis(axis), _end(end) {
    // Start and Show follow the raw `_object` pointer only while the owner lives, so the owner has
    // to remain this object.
    SetOwner(&object);
}

void ObjectTween::Start() {
    if (OwnerAlive()) _start = Read(*_object, _property);
}

void ObjectTween::Show(float time) {
    if (!OwnerAlive()) return;
    float p = EasedProgress(time);
    if (_axis < 0) {
        Write(*_object, _property, Vec3::Lerp(_start, _end, p));
        return;
    }
    // One axis: the other two are read at each step, so other tweens and code may move them.
    Vec3 v = Read(*_object, _property);
    float a = AxisOf(_start, _axis);
    // Only the tweened axis comes from the captured start: from 2 to 6 at p = 0.25 it is 3,
    // whatever the object's current value on that axis.
    AxisOf(v, _axis) = a + (AxisOf(_end, _axis) - a) * p;
    Write(*_object, _property, v);
}

RotateTween::RotateTween(SceneObject& object, Vec3 eulerTo, bool local, float duration)
    : Tween(Kind::Rotate, duration), _object(&object), _local(local), _end(eulerTo) {
    SetOwner(&object);
}

void RotateTween::Start() {
    if (OwnerAlive()) _start = (_local ? _object->LocalRotation() : _object->Rotation()).EulerAngles();
}

void RotateTween::Show(float time) {
    if (!OwnerAlive()) return;
    // The angles are blended, not the quaternions, so a turn from 0 to 270 degrees passes 135
    // halfway instead of taking the short way round.
    Quat q = Quat::Euler(Vec3::Lerp(_start, _end, EasedProgress(time)));
    if (_local)
        _object->SetLocalRotation(q);
    else
        _object->SetRotation(q);
}

// ---- TweenPool

void TweenPool::Return::operator()(Tween* tween) const {
    if (!tween) return;
    // The block starts at the most derived object, wherever its Tween part lies.
    void* block = dynamic_cast<void*>(tween);
    // The block's address has to be found before this, since dynamic_cast needs a living object.
    // The virtual destructor cleans up the kind's own members, and the memory stays with its
    // chunk.
    tween->~Tween();
    pool->Give(block);
}

void TweenPool::Reserve(std::size_t blocks) {
    // Room grows by whole chunks of 256 blocks: from an empty pool, Reserve(300) makes 512.
    // Growing `_chunks` moves only the pointers, so live tweens keep their addresses.
    while (Blocks() < blocks) {
        _chunks.push_back(std::make_unique<Block[]>(k_ChunkBlocks));
        Block* chunk = _chunks.back().get();
        // Capacity for every block at once means that Give, which runs inside a deleter, never has
        // to allocate.
        _free.reserve(Blocks());
        // Pushed backwards, so a fresh chunk hands out its blocks in address order.
        for (std::size_t i = k_ChunkBlocks; i-- > 0;) _free.push_back(&chunk[i]);
    }
}

void* TweenPool::Take() {
    if (_free.empty()) Reserve(Blocks() + 1);
    void* block = _free.back();
    _free.pop_back();
    return block;
}

void TweenPool::Give(void* block) {
    _free.push_back(block);
}

// ---- Sequence

void Sequence::Add(float start, Tween& tween) {
    // A sequence cannot own itself, and a tween has one owning sequence at most; such calls are
    // ignored.
    if (&tween == this || tween._state->inSequence) return;
    TweenPool::Ptr owned;
    if (TweenService* service = TweenService::Current()) owned = service->Take(tween);
    // Without a current service, or without ownership handed over by it, nothing is added and the
    // timeline stays as it was.
    if (!owned) return;
    owned->_state->inSequence = true;
    _lastStart = start;
    // An element that ends earlier does not shorten the timeline: 2 s inserted at 1 leave a
    // duration of 5 at 5. The length is read now, so loops set on the tween afterwards do not
    // count.
    _state->duration = std::max(_state->duration, start + owned->FullDuration());
    _elements.push_back({start, std::move(owned), {}, false});
}

void Sequence::AddCallback(float start, std::function<void()> fn) {
    _lastStart = start;
    _state->duration = std::max(_state->duration, start);
    _elements.push_back({start, nullptr, std::move(fn), false});
}

Sequence& Sequence::Append(Tween& tween) {
    Add(_state->duration, tween);
    return *this;
}
// After appending A (1 s), joining B (0.5 s) and appending C, the starts are 0, 0 and 1.
Sequence& Sequence::Join(Tween& tween) {
    Add(_lastStart, tween);
    return *this;
}
Sequence& Sequence::Insert(float time, Tween& tween) {
    Add(std::max(0.0f, time), tween);
    return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
    // The gap counts as the last element: with a duration of 2, an interval of 1 makes the next
    // Join start at 2 and the next Append at 3.
    _lastStart = _state->duration;
    _state->duration += std::max(0.0f, seconds);
    return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    AddCallback(_state->duration, std::move(fn));
    return *this;
}
Sequence& Sequence::JoinCallback(std::function<void()> fn) {
    AddCallback(_lastStart, std::move(fn));
    return *this;
}
Sequence& Sequence::InsertCallback(float time, std::function<void()> fn) {
    AddCallback(std::max(0.0f, time), std::move(fn));
    return *this;
}

void Sequence::Restart() {
    // Below every possible start, so that a callback at time 0 passes the "later than the last
    // time" test in Show.
    _lastTime = -1;
    for (Element& e : _elements) e.done = false;
}

void Sequence::Show(float time, bool forward) {
    if (!OwnerAlive()) return;
    // Elements in insertion order: a later element on the same value wins.
    for (size_t i = 0; i < _elements.size(); ++i) {
        // A callback below may add elements and so move the vector's contents. That is why the
        // loop goes by index, and why `done` is set before any call rather than after it.
        Element& e = _elements[i];
        if (e.done || time < e.start) continue;
        if (!e.tween) {
            // Callbacks fire once per loop, playing forwards, when the timeline reaches them.
            if (forward && e.start > _lastTime) {
                e.done = true;
                if (e.callback) {
                    // Copied, because the element holding the function may move while it runs.
                    auto fn = e.callback;
                    fn();
                }
            }
            continue;
        }
        Tween& t = *e.tween;
        // Tests `killed` rather than Playing: a tween completed in an earlier loop of the sequence
        // keeps `complete` set and still has to play again.
        if (t._state->killed) continue;
        float local = time - e.start;
        if (local >= t.FullDuration()) {
            // A step past the end lands exactly on it: a 0.5 s tween starting at 1 is sent to 0.5
            // when the time is 1.7. Afterwards it is left alone until the next loop, so it no
            // longer overwrites its value.
            e.done = true;
            t.Goto(t.FullDuration());
        } else {
            t.Goto(local);
        }
    }
    // Updated after the loop, so that all callbacks of one step are compared with the previous
    // step's time.
    _lastTime = time;
}

}  // namespace engine
