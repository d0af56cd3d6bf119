// Creates and updates tweens, with the ready-made forms the game uses on scene objects.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/Random.h"
#include "engine/Tween.h"

namespace engine {

class SceneObject;

// Tweens update in the tween phase of the frame (after delayed calls, before late-frame hooks), in
// creation order, by the frame's game step (or real step when unscaled). A tween created before the
// tween phase of a frame already advances in that frame. Every form below that takes an object is bound
// to it: when the object is destroyed the tween dies and none of its callbacks run. Default ease: OutQuad.
class TweenService {
public:
    // Shakes draw from `random`, the owning engine's generator, which must outlive the service.
    explicit TweenService(Random& random);
    ~TweenService();
    TweenService(const TweenService&) = delete;
    TweenService& operator=(const TweenService&) = delete;

    static TweenService* Current();

    // Reserves room for `tweens` tweens and `sequences` sequences; more still works. Within it,
    // making a tween allocates nothing.
    void SetCapacity(int tweens, int sequences);
    int Capacity() const { return _capacity; }

    // ---- values through a getter and a setter; `owner` may be null
    Tween& To(const Tracked* owner, std::function<float()> get, std::function<void(float)> set, float end,
              float duration);
    Tween& To(const Tracked* owner, std::function<int()> get, std::function<void(int)> set, int end,
              float duration);
    Tween& To(const Tracked* owner, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end,
              float duration);
    Tween& To(const Tracked* owner, std::function<Rgba()> get, std::function<void(Rgba)> set, Rgba end,
              float duration);
    // A float or colour held in place, written straight to it at each step (no getter or setter); it
    // must live as long as `owner`, or the tween when `owner` is null.
    Tween& To(const Tracked* owner, float* value, float end, float duration);
    Tween& To(const Tracked* owner, Rgba* value, Rgba end, float duration);
    // A tween that hands its eased progress 0..1 to `apply`; `startup` (may be empty) runs when it starts.
    Tween& Curve(const Tracked* owner, std::function<void()> startup, std::function<void(float)> apply,
                 float duration);
    Sequence& NewSequence();

    // ---- scene objects
    Tween& Move(SceneObject& o, Vec3 to, float duration);
    Tween& LocalMove(SceneObject& o, Vec3 to, float duration);
    // One axis (0 = x, 1 = y, 2 = z) of the world or local position.
    Tween& MoveAxis(SceneObject& o, int axis, float to, float duration, bool local = false);
    Tween& Scale(SceneObject& o, Vec3 to, float duration);
    Tween& Scale(SceneObject& o, float to, float duration) { return Scale(o, Vec3{to, to, to}, duration); }
    Tween& ScaleAxis(SceneObject& o, int axis, float to, float duration);
    // To Euler angles (degrees) of the world or local rotation.
    Tween& Rotate(SceneObject& o, Vec3 eulerTo, float duration, bool local = false);
    // Swings the local scale / local position by `punch` and back, `vibrato` times, ending where it
    // began; `elasticity` 0..1 is how far each swing goes past the start (1: as far as forwards).
    Tween& PunchScale(SceneObject& o, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);
    Tween& PunchPosition(SceneObject& o, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);
    // Shakes the local position / local rotation (degrees) by up to `strength`, `vibrato` shakes a
    // second, each new direction turned by up to `randomness` degrees from the opposite of the last;
    // with fadeOut the shakes die down; with snapping offsets are whole units. Ends where it began.
    Tween& ShakePosition(SceneObject& o, float duration, Vec3 strength, int vibrato = 10,
                         float randomness = 90, bool snapping = false, bool fadeOut = true);
    Tween& ShakeRotation(SceneObject& o, float duration, Vec3 strength, int vibrato = 10,
                         float randomness = 90, bool fadeOut = true);

    // ---- control
    // Kills every tween bound to `owner`; with `complete` they jump to their ends first.
    int KillAll(const Tracked* owner, bool complete = false);
    int ActiveCount() const;

    // Engine only: advances every tween.
    void Update(float scaledDelta, float unscaledDelta);
    void Clear();

private:
    friend class Sequence;
    template <class T, class... Args>
    T& Add(Args&&... args);
    // Hands a top-level tween over to a sequence.
    TweenPool::Ptr Take(Tween& tween);
    // Points every tween at its state again, after the states moved.
    void PointAtStates();
    // Removes the tweens that ended or were taken, keeping the order of the rest.
    void Sweep();

    TweenPool _pool;                      // before _tweens: it outlives every tween
    std::vector<TweenPool::Ptr> _tweens;  // creation order; null where taken
    // The state of _tweens[i] at i, stepped in one pass (a taken tween's reads as killed).
    std::vector<Tween::State> _states;
    int _capacity = 0;
    Random& _random;
    TweenService* _previous = nullptr;
};

}  // namespace engine
