// Tweens: values animated over time, and sequences of them on one timeline.
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Ease.h"
#include "engine/Ref.h"

namespace engine {

enum class LoopType { Restart, Yoyo };

class TweenService;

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
        _onComplete = std::move(fn);
        return *this;
    }
    // Runs after every step that changed the tween's values.
    Tween& OnUpdate(std::function<void()> fn) {
        _onUpdate = std::move(fn);
        return *this;
    }
    // Binds the tween to an object: when it is destroyed the tween dies silently, no callback runs.
    Tween& SetOwner(const Tracked* owner);

    Ease GetEase() const { return _ease; }
    // Seconds of one loop.
    virtual float Duration() const { return _duration; }
    // Seconds of all loops (infinite for endless loops), without the delay.
    float FullDuration() const;
    // True from creation until it completes or is killed (also during its delay).
    bool IsPlaying() const { return !_complete && !_killed; }
    bool IsComplete() const { return _complete; }
    // Stops the tween. With `complete` it first jumps to its end and runs its completion callback.
    void Kill(bool complete = false);

protected:
    explicit Tween(float duration) : _duration(duration < 0 ? 0 : duration) {}
    // Called once, when the tween first plays: capture start values here.
    virtual void Startup() {}
    // Shows the tween at `time` seconds into one loop (0..Duration); `forward` is false while a yoyo
    // loop plays backwards.
    virtual void Render(float time, bool forward) = 0;
    // Called when a new loop begins (sequences use it to fire their callbacks again).
    virtual void OnLoopRestart() {}
    bool OwnerAlive() const { return !_owned || static_cast<bool>(_owner); }
    float EasedProgress(float time) const;

    float _duration;

private:
    friend class TweenService;
    friend class Sequence;

    // Advances by `dt` seconds (top-level tweens). Returns false once the tween is over.
    bool Advance(float dt);
    // Shows the tween `t` seconds after its start (past its delay); completes it at its end.
    void Goto(float t);
    void Complete();

    Ease _ease = Ease::OutQuad;
    int _loops = 1;
    LoopType _loopType = LoopType::Restart;
    float _delay = 0;
    bool _unscaled = false;
    std::function<void()> _onComplete;
    std::function<void()> _onUpdate;
    Ref<Tracked> _owner;
    bool _owned = false;

    float _elapsed = 0;
    int _lastLoop = 0;
    bool _started = false;
    bool _complete = false;
    bool _killed = false;
    bool _inSequence = false;
};

// A tween of one value through a getter and a setter, from the value at its start to `end`.
template <class T>
class ValueTween final : public Tween {
public:
    ValueTween(std::function<T()> getter, std::function<void(T)> setter, T end, float duration)
        : Tween(duration), _getter(std::move(getter)), _setter(std::move(setter)), _end(end) {}

protected:
    void Startup() override { _start = _getter(); }
    void Render(float time, bool) override {
        if (!OwnerAlive()) return;
        _setter(Lerp(_start, _end, EasedProgress(time)));
    }

private:
    static T Lerp(const T& a, const T& b, float p) { return T::Lerp(a, b, p); }
    std::function<T()> _getter;
    std::function<void(T)> _setter;
    T _end;
    T _start{};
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

// A tween that hands its eased progress (0..1) to a function; `startup` runs when it first plays.
class CurveTween final : public Tween {
public:
    CurveTween(std::function<void()> startup, std::function<void(float)> apply, float duration)
        : Tween(duration), _startup(std::move(startup)), _apply(std::move(apply)) {}

protected:
    void Startup() override {
        if (_startup && OwnerAlive()) _startup();
    }
    void Render(float time, bool) override {
        if (_apply && OwnerAlive()) _apply(EasedProgress(time));
    }

private:
    std::function<void()> _startup;
    std::function<void(float)> _apply;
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
    Sequence() : Tween(0) {}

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

    float Duration() const override { return _duration; }

protected:
    void Render(float time, bool forward) override;
    void OnLoopRestart() override;

private:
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
};

}  // namespace engine
