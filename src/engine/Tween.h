// Tweens: values animated over time, and sequences of them on one timeline.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Ease.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine {

enum class LoopType { Restart, Yoyo };

class SceneObject;
class TweenService;

// A tween's callbacks (see Tween::OnComplete and OnUpdate).
struct Callbacks {
    std::function<void()> onComplete;
    std::function<void()> onUpdate;
};

// One animation. Created by TweenService (which owns it until it completes or is killed, or hands it
// to a Sequence). Configure it right after creation through the fluent setters; keep a Ref<Tween> to
// reach it later: the Ref reads as empty once the tween has ended and been removed.
class Tween : public Tracked {
public:
    ~Tween() override = default;

    Tween& SetEase(Ease ease) {
        _state->ease = ease;
        return *this;
    }
    // `loops` plays of the timeline (-1: forever); Yoyo plays every second loop backwards.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // Seconds before the tween starts (its start values are taken when the delay has passed).
    Tween& SetDelay(float seconds) {
        _state->delay = seconds < 0 ? 0 : seconds;
        return *this;
    }
    // Counts real time instead of game time, so it plays at time scale 0.
    Tween& SetUnscaled(bool unscaled) {
        _state->unscaled = unscaled;
        return *this;
    }
    Tween& OnComplete(std::function<void()> fn) {
        Calls().onComplete = std::move(fn);
        return *this;
    }
    // Runs after every step that changed the tween's values.
    Tween& OnUpdate(std::function<void()> fn) {
        _state->hasOnUpdate = static_cast<bool>(fn);
        Calls().onUpdate = std::move(fn);
        return *this;
    }
    // Binds the tween to an object: when it is destroyed the tween dies silently, no callback runs.
    Tween& SetOwner(const Tracked* owner);

    Ease GetEase() const { return _state->ease; }
    // Seconds of one loop.
    float Duration() const { return _state->duration; }
    // Seconds of all loops (infinite for endless loops), without the delay.
    float FullDuration() const;
    // True from creation until it completes or is killed (also during its delay).
    bool IsPlaying() const { return _state->Playing(); }
    bool IsComplete() const { return _state->complete; }
    // Stops the tween. With `complete` it first jumps to its end and runs its completion callback.
    void Kill(bool complete = false);

protected:
    // Every kind of tween, so a step reaches its kind through a switch rather than a virtual call.
    enum class Kind : std::uint8_t {
        Float,
        Int,
        Vec3,
        Rgba,
        FloatField,
        RgbaField,
        Curve,
        Object,
        Rotate,
        Sequence
    };

    // What a step reads and writes, apart from a kind's own data (the float kinds' values are here
    // too). The service keeps the states of its top-level tweens side by side in one array and steps
    // the float kinds there without reaching their blocks; a tween in a sequence keeps its state in
    // itself. 64 bytes: one cache line.
    struct State {
        float elapsed = 0;
        float delay = 0;
        float duration = 0;
        float start = 0;  // a float kind's start and end
        float end = 0;
        int loops = 1;
        int lastLoop = 0;
        Ease ease = Ease::OutQuad;
        Ref<Tracked> owner;
        float* value = nullptr;  // a float held in place
        Kind kind = Kind::Float;
        bool yoyo = false;
        bool unscaled = false;
        bool owned = false;
        bool started = false;
        bool complete = false;
        bool killed = false;
        bool inSequence = false;
        bool hasOnUpdate = false;  // a step tests this, not the function far off in the block

        bool Playing() const { return !complete && !killed; }
        bool OwnerAlive() const { return !owned || static_cast<bool>(owner); }
        float EasedProgress(float time) const {
            return Evaluate(ease, duration > 0 ? time / duration : 1.0f);
        }
        float FloatAt(float time) const { return start + (end - start) * EasedProgress(time); }
        // For a started tween `t` seconds past its delay, still inside the loop it played last and short
        // of its end: the time into that loop to show (backwards in a yoyo's odd loops), and true.
        // Otherwise false, and Goto decides. The loop's number is checked against its bounds with a
        // margin instead of divided out; the margin is far wider than a float's rounding, so this picks
        // the loop Goto would.
        bool InLastLoop(float t, float& time) const;
    };
    static_assert(sizeof(State) <= 64, "a tween's state outgrew its cache line");

    Tween(Kind kind, float duration) {
        _ownState.kind = kind;
        _ownState.duration = duration < 0 ? 0 : duration;
    }
    bool OwnerAlive() const { return _state->OwnerAlive(); }
    float EasedProgress(float time) const { return _state->EasedProgress(time); }

    // Where the state is now: the service's array or `_ownState`. It moves when the array grows or is
    // swept, so a caller reads it again after anything that may run a callback.
    State* _state = &_ownState;
    State _ownState;  // the state while no service holds it (in a sequence, or before the service has it)

private:
    friend class TweenService;
    friend class Sequence;

    // Called once, when the tween first plays: the kind captures its start values.
    void Startup();
    // Shows the tween at `time` seconds into one loop (0..Duration); `forward` is false while a yoyo
    // loop plays backwards.
    void Render(float time, bool forward);
    // Called when a new loop begins (sequences fire their callbacks again).
    void OnLoopRestart();

    // Advances by `dt` seconds (top-level tweens). Returns false once the tween is over.
    bool Advance(float dt);
    // Shows the tween `t` seconds after its start (past its delay); completes it at its end.
    void Goto(float t);
    void Complete();

    // Kills so far, of every tween: the service sweeps ended tweens only after a pass in which one ended.
    inline static std::uint32_t s_kills = 0;

    // The callbacks, which every kind holds as its last member.
    Callbacks& Calls();
};

// Fixed steps of 1/30 s summed in floats fall a hair short of round times; an end "now" must not slip.
inline constexpr float k_TweenTimeEpsilon = 1e-4f;

inline bool Tween::State::InLastLoop(float t, float& time) const {
    // Relative room around a loop's bounds, against the rounding of a product and a quotient of floats.
    constexpr float k_LoopMargin = 1e-5f;
    float d = duration;
    float tt = t + k_TweenTimeEpsilon;
    if (!(d > 0 && (loops < 0 || tt < d * static_cast<float>(loops)))) return false;
    float lo = static_cast<float>(lastLoop) * d;
    if (!(tt > lo * (1 + k_LoopMargin) && tt < (lo + d) * (1 - k_LoopMargin))) return false;
    float local = std::max(0.0f, t - lo);
    time = yoyo && (lastLoop % 2 == 1) ? d - local : local;
    return true;
}

// A tween of one value through a getter and a setter, from the value at its start to `end`.
template <class T>
class ValueTween final : public Tween {
public:
    ValueTween(std::function<T()> getter, std::function<void(T)> setter, T end, float duration)
        : Tween(KindOf(), duration), _getter(std::move(getter)), _setter(std::move(setter)), _end(end) {}

private:
    friend class Tween;
    static constexpr Kind KindOf() {
        if constexpr (std::is_same_v<T, int>) return Kind::Int;
        if constexpr (std::is_same_v<T, Vec3>) return Kind::Vec3;
        if constexpr (std::is_same_v<T, Rgba>) return Kind::Rgba;
    }
    void Start() { _start = _getter(); }
    void Show(float time) {
        if (!OwnerAlive()) return;
        _setter(Lerp(_start, _end, EasedProgress(time)));
    }
    static T Lerp(const T& a, const T& b, float p) { return T::Lerp(a, b, p); }
    std::function<T()> _getter;
    std::function<void(T)> _setter;
    T _end;
    T _start{};
    Callbacks _calls;  // last, out of a step's way
};

template <>
inline int ValueTween<int>::Lerp(const int& a, const int& b, float p) {
    // Truncates towards the start value, as a counting label expects (never shows the end early).
    return a + static_cast<int>((static_cast<float>(b) - static_cast<float>(a)) * p);
}

// A float through a getter and a setter: its start and end live in the state, so the service's step
// reads the block only for the setter.
template <>
class ValueTween<float> final : public Tween {
public:
    ValueTween(std::function<float()> getter, std::function<void(float)> setter, float end, float duration)
        : Tween(Kind::Float, duration), _setter(std::move(setter)), _getter(std::move(getter)) {
        _ownState.end = end;
    }

private:
    friend class Tween;
    friend class TweenService;
    void Start() {
        float v = _getter();  // may make tweens, which moves the state
        _state->start = v;
    }
    void Show(float time) {
        if (OwnerAlive()) _setter(_state->FloatAt(time));
    }
    std::function<void(float)> _setter;  // first: the one cache line of the block a step reads
    std::function<float()> _getter;
    Callbacks _calls;  // last, out of a step's way
};

// A tween of a value held in place (a float or a colour field), written straight to it: no getter or
// setter to call. The value must live as long as the tween's owner, or the tween when it has none.
template <class T>
class FieldTween final : public Tween {
public:
    FieldTween(T* value, T end, float duration) : Tween(Kind::RgbaField, duration), _value(value), _end(end) {
        static_assert(std::is_same_v<T, Rgba>, "a value held in place is a float or a colour");
    }

private:
    friend class Tween;
    void Start() { _start = *_value; }
    void Show(float time) {
        if (OwnerAlive()) *_value = T::Lerp(_start, _end, EasedProgress(time));
    }
    T* _value;
    T _end;
    T _start{};
    Callbacks _calls;  // last, out of a step's way
};

// A float held in place: the pointer, start and end all live in the state, so the service steps it
// without reaching the block at all.
template <>
class FieldTween<float> final : public Tween {
public:
    FieldTween(float* value, float end, float duration) : Tween(Kind::FloatField, duration) {
        _ownState.value = value;
        _ownState.end = end;
    }

private:
    friend class Tween;
    void Start() { _state->start = *_state->value; }
    void Show(float time) {
        if (OwnerAlive()) *_state->value = _state->FloatAt(time);
    }
    Callbacks _calls;  // last, out of a step's way
};

// A tween that hands its eased progress (0..1) to a function; `startup` runs when it first plays.
class CurveTween final : public Tween {
public:
    CurveTween(std::function<void()> startup, std::function<void(float)> apply, float duration)
        : Tween(Kind::Curve, duration), _startup(std::move(startup)), _apply(std::move(apply)) {}

private:
    friend class Tween;
    void Start() {
        if (_startup && OwnerAlive()) _startup();
    }
    void Show(float time) {
        if (_apply && OwnerAlive()) _apply(EasedProgress(time));
    }

    std::function<void()> _startup;
    std::function<void(float)> _apply;
    Callbacks _calls;  // last, out of a step's way
};

// A scene object's position, local position or local scale, whole or one axis, from where it is at the
// start to `end`; bound to the object.
class ObjectTween final : public Tween {
public:
    enum class Property : std::uint8_t { Position, LocalPosition, LocalScale };
    // `axis` 0..2 tweens only that axis (`end`'s same axis is its end); -1 tweens all three.
    ObjectTween(SceneObject& object, Property property, int axis, Vec3 end, float duration);

private:
    friend class Tween;
    void Start();
    void Show(float time);

    SceneObject* _object;
    Property _property;
    int _axis;
    Vec3 _end;
    Vec3 _start{};
    Callbacks _calls;  // last, out of a step's way
};

// A scene object's world or local rotation to Euler angles (degrees), through the angles from where
// it is at the start; bound to the object.
class RotateTween final : public Tween {
public:
    RotateTween(SceneObject& object, Vec3 eulerTo, bool local, float duration);

private:
    friend class Tween;
    void Start();
    void Show(float time);

    SceneObject* _object;
    bool _local;
    Vec3 _end;
    Vec3 _start{};
    Callbacks _calls;  // last, out of a step's way
};

// Storage for tweens of every kind in fixed-size blocks, kept in chunks of contiguous blocks and
// reused: once enough blocks are reserved, making a tween costs no heap allocation. Blocks given
// back are handed out again first, so the live tweens stay packed in the same chunks.
class TweenPool {
public:
    static constexpr std::size_t k_BlockSize = 256;  // the largest kind, a colour tween
    // Gives a tween's block back to its pool (its destructor runs first).
    struct Return {
        TweenPool* pool = nullptr;
        void operator()(Tween* tween) const;
    };
    using Ptr = std::unique_ptr<Tween, Return>;

    TweenPool() = default;
    TweenPool(const TweenPool&) = delete;
    TweenPool& operator=(const TweenPool&) = delete;
    // Every tween made here must be gone by then.
    ~TweenPool() = default;

    // Makes room for `blocks` tweens in all.
    void Reserve(std::size_t blocks);
    template <class T, class... Args>
    Ptr Make(Args&&... args) {
        static_assert(sizeof(T) <= k_BlockSize && alignof(T) <= alignof(std::max_align_t),
                      "a tween kind that does not fit the pool's blocks");
        void* block = Take();
        try {
            return Ptr(new (block) T(std::forward<Args>(args)...), Return{this});
        } catch (...) {
            Give(block);
            throw;
        }
    }
    // Blocks in all, and blocks holding a tween.
    std::size_t Blocks() const { return _chunks.size() * k_ChunkBlocks; }
    std::size_t InUse() const { return Blocks() - _free.size(); }

private:
    static constexpr std::size_t k_ChunkBlocks = 256;
    struct alignas(std::max_align_t) Block {
        unsigned char bytes[k_BlockSize];
    };
    void* Take();
    void Give(void* block);

    std::vector<std::unique_ptr<Block[]>> _chunks;
    std::vector<void*> _free;  // the last given back is taken first
};

// Several tweens and callbacks on one timeline. Appending takes a tween away from the service: from
// then on the sequence plays it. The sequence's duration is the end of its last element.
class Sequence final : public Tween {
public:
    Sequence() : Tween(Kind::Sequence, 0) {}

    // Adds `tween` after everything already in the sequence.
    Sequence& Append(Tween& tween);
    // Adds `tween` at the start time of the element appended or joined last.
    Sequence& Join(Tween& tween);
    // Adds `tween` at `time` seconds into the sequence.
    Sequence& Insert(float time, Tween& tween);
    // Adds an empty stretch after everything already in the sequence.
    Sequence& AppendInterval(float seconds);
    // Adds a call after everything already in the sequence.
    Sequence& AppendCallback(std::function<void()> fn);
    // Adds a call at the start time of the element appended or joined last.
    Sequence& JoinCallback(std::function<void()> fn);
    // Adds a call at `time` seconds into the sequence.
    Sequence& InsertCallback(float time, std::function<void()> fn);

private:
    friend class Tween;
    void Show(float time, bool forward);
    void Restart();

    struct Element {
        float start;
        TweenPool::Ptr tween;  // null for a callback
        std::function<void()> callback;
        bool done = false;
    };
    void Add(float start, Tween& tween);
    void AddCallback(float start, std::function<void()> fn);

    std::vector<Element> _elements;
    float _lastStart = 0;
    float _lastTime = -1;  // below 0: nothing rendered in this loop yet
    Callbacks _calls;      // last, out of a step's way
};

}  // namespace engine
