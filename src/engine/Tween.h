// Tweens: values animated over time, and sequences of them on one timeline.
#pragma once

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
        _ease = ease;
        return *this;
    }
    // `loops` plays of the timeline (-1: forever); Yoyo plays every second loop backwards.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // Seconds before the tween starts (its start values are taken when the delay has passed).
    Tween& SetDelay(float seconds) {
        _delay = seconds < 0 ? 0 : seconds;
        return *this;
    }
    // Counts real time instead of game time, so it plays at time scale 0.
    Tween& SetUnscaled(bool unscaled) {
        _unscaled = unscaled;
        return *this;
    }
    Tween& OnComplete(std::function<void()> fn) {
        Calls().onComplete = std::move(fn);
        return *this;
    }
    // Runs after every step that changed the tween's values.
    Tween& OnUpdate(std::function<void()> fn) {
        _hasOnUpdate = static_cast<bool>(fn);
        Calls().onUpdate = std::move(fn);
        return *this;
    }
    // Binds the tween to an object: when it is destroyed the tween dies silently, no callback runs.
    Tween& SetOwner(const Tracked* owner);

    Ease GetEase() const { return _ease; }
    // Seconds of one loop.
    float Duration() const { return _duration; }
    // Seconds of all loops (infinite for endless loops), without the delay.
    float FullDuration() const;
    // True from creation until it completes or is killed (also during its delay).
    bool IsPlaying() const { return !_complete && !_killed; }
    bool IsComplete() const { return _complete; }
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
    Tween(Kind kind, float duration) : _duration(duration < 0 ? 0 : duration), _kind(kind) {}
    bool OwnerAlive() const { return !_owned || static_cast<bool>(_owner); }
    float EasedProgress(float time) const { return Evaluate(_ease, _duration > 0 ? time / _duration : 1.0f); }

    float _duration;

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

    // The callbacks, which every kind holds as its last member: a step's data (these fields and the
    // kind's own) then fills the first two cache lines of a block, without the callbacks between.
    Callbacks& Calls();

    // What a step reads, in one cache line.
    Ease _ease = Ease::OutQuad;
    int _loops = 1;
    LoopType _loopType = LoopType::Restart;
    float _delay = 0;
    float _elapsed = 0;
    int _lastLoop = 0;
    Ref<Tracked> _owner;
    Kind _kind;
    bool _unscaled = false;
    bool _owned = false;
    bool _started = false;
    bool _complete = false;
    bool _killed = false;
    bool _inSequence = false;
    bool _hasOnUpdate = false;  // a step tests this, not the function far off in the block
};

// A tween of one value through a getter and a setter, from the value at its start to `end`.
template <class T>
class ValueTween final : public Tween {
public:
    ValueTween(std::function<T()> getter, std::function<void(T)> setter, T end, float duration)
        : Tween(KindOf(), duration), _getter(std::move(getter)), _setter(std::move(setter)), _end(end) {}

private:
    friend class Tween;
    static constexpr Kind KindOf() {
        if constexpr (std::is_same_v<T, float>) return Kind::Float;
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
inline float ValueTween<float>::Lerp(const float& a, const float& b, float p) {
    return a + (b - a) * p;
}
template <>
inline int ValueTween<int>::Lerp(const int& a, const int& b, float p) {
    // Truncates towards the start value, as a counting label expects (never shows the end early).
    return a + static_cast<int>((static_cast<float>(b) - static_cast<float>(a)) * p);
}
// A tween of a value held in place (a float or a colour field), written straight to it: no getter or
// setter to call. The value must live as long as the tween's owner, or the tween when it has none.
template <class T>
class FieldTween final : public Tween {
public:
    FieldTween(T* value, T end, float duration) : Tween(KindOf(), duration), _value(value), _end(end) {}

private:
    friend class Tween;
    static constexpr Kind KindOf() { return std::is_same_v<T, float> ? Kind::FloatField : Kind::RgbaField; }
    void Start() { _start = *_value; }
    void Show(float time) {
        if (!OwnerAlive()) return;
        float p = EasedProgress(time);
        if constexpr (std::is_same_v<T, float>)
            *_value = _start + (_end - _start) * p;
        else
            *_value = T::Lerp(_start, _end, p);
    }
    T* _value;
    T _end;
    T _start{};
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
    static constexpr std::size_t k_BlockSize = 224;  // the largest kind, a colour tween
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
