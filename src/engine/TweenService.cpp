// The tween service and its ready-made forms.
#include "engine/TweenService.h"

#include <algorithm>
#include <cmath>

#include "engine/SceneObject.h"

namespace engine {

namespace {
// Owns the running tweens and steps them once a frame. The factory methods all end in Add, which
// puts the tween in _tweens and a copy of its state at the same index of _states, then aims the
// tween's state pointer at that copy. Update walks the states by index, and Sweep closes the gaps
// in both arrays afterwards, so an entry that ends, is killed or is taken by a sequence keeps its
// slot until then. Whatever moves the states must re-aim those pointers.
TweenService* s_current = nullptr;

// Any axis past y is z, as the getters and setters of one axis always read it.
int AxisIndex(int axis) {
    return axis == 0 ? 0 : axis == 1 ? 1 : 2;
}
Vec3 WithAxis(Vec3 v, int axis, float value) {
    if (axis == 0)
        v.x = value;
    else if (axis == 1)
        v.y = value;
    else
        v.z = value;
    return v;
}

// Offset of a punch at linear time t in 0..1: `vibrato` swings decaying to rest.
float PunchCurve(float t, int vibrato, float elasticity) {
    float s = std::sin(t * static_cast<float>(std::max(1, vibrato)) * k_Pi);
    // Only the swings past the start are scaled, so elasticity 0 makes a punch that never crosses
    // its starting value.
    if (s < 0) s *= std::clamp(elasticity, 0.0f, 1.0f);
    return s * (1 - t);
}

// Keyframed shake offsets; the last keyframe is always zero so the shake ends where it began.
struct ShakePath {
    std::vector<Vec3> keys;
    Vec3 At(float t) const {
        // Must come before the arithmetic below: with fewer than two keys, size() - 2 would wrap
        // around to a huge index.
        if (keys.size() < 2) return {};
        float f = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(keys.size() - 1);
        // Keeps i + 1 in range at t = 1. With 5 keys, t = 0.3 gives f = 1.2 and blends a fifth of
        // the way from key 1 to key 2, while t = 1 gives f = 4 but i = 3, which lands on key 4.
        size_t i = std::min(static_cast<size_t>(f), keys.size() - 2);
        return Vec3::Lerp(keys[i], keys[i + 1], f - static_cast<float>(i));
    }
};

std::shared_ptr<ShakePath> MakeShake(Random& rng, float duration, Vec3 strength, int vibrato,
                                     float randomness, bool snapping, bool fadeOut) {
    auto path = std::make_shared<ShakePath>();
    // The count is rounded from shakes per second: vibrato 10 over 0.5 s makes 5 shakes, so 6 keys
    // with the zeros at both ends. The floor of 2 leaves at least one real offset between those
    // zeros, however short the tween.
    int shakes = std::max(2, static_cast<int>(std::lround(static_cast<float>(vibrato) * duration)));
    float angle = rng.Range(0.0f, 360.0f);
    path->keys.push_back({});
    for (int i = 1; i < shakes; ++i) {
        // Half a turn plus a random deviation sends each offset roughly opposite the last one.
        // With randomness 0 the x and z directions simply flip back and forth.
        angle += 180.0f + rng.Range(-randomness, randomness);
        float rad = angle * k_DegToRad;
        // For 5 shakes the inner keys get 0.8, 0.6, 0.4 and 0.2 of the strength, which leads
        // evenly to the closing zero.
        float fade = fadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(shakes) : 1.0f;
        Vec3 dir{std::cos(rad), rng.Range(-1.0f, 1.0f), std::sin(rad)};
        Vec3 off = Vec3::Scale(strength, dir) * fade;
        // Rounding comes after the fade, so late offsets under half a unit become zero and a
        // snapped shake may settle before its time is up.
        if (snapping) off = {std::round(off.x), std::round(off.y), std::round(off.z)};
        path->keys.push_back(off);
    }
    path->keys.push_back({});
    return path;
}
}  // namespace

// Services nest: the newest becomes current, and remembers the one before it for the destructor to
// put back.
TweenService::TweenService(Random& random) : _random(random), _previous(s_current) {
    s_current = this;
}

TweenService::~TweenService() {
    Clear();
    // A service that is no longer the current one leaves the newer one in place.
    if (s_current == this) s_current = _previous;
}

TweenService* TweenService::Current() {
    return s_current;
}

void TweenService::SetCapacity(int tweens, int sequences) {
    // Sequences are stored in the same arrays as other tweens, so the two counts are added.
    // Negative counts are taken as zero.
    _capacity = std::max(0, tweens) + std::max(0, sequences);
    _tweens.reserve(static_cast<size_t>(_capacity));
    _states.reserve(static_cast<size_t>(_capacity));
    _pool.Reserve(static_cast<size_t>(_capacity));
}

// Builds the tween in the pool and registers it at the end of both arrays. The returned reference
// is to the pooled object, so it stays good when the arrays grow.
template <class T, class... Args>
T& TweenService::Add(Args&&... args) {
    TweenPool::Ptr tween = _pool.Make<T>(std::forward<Args>(args)...);
    T& ref = static_cast<T&>(*tween);
    _tweens.push_back(std::move(tween));
    // Should the states fail to grow, they stay where they were: only the new tween goes.
    const Tween::State* before = _states.data();
    try {
        _states.push_back(*ref._state);
    } catch (...) {
        _tweens.pop_back();
        throw;
    }
    // A changed address means the vector reallocated and every tween's state pointer is stale.
    // Otherwise only the new tween needs aiming.
    if (_states.data() != before)
        PointAtStates();
    else
        ref._state = &_states.back();
    return ref;
}

void TweenService::PointAtStates() {
    // The null entries skipped here are tweens handed to a sequence, which carry their own state.
    for (size_t i = 0; i < _tweens.size(); ++i)
        if (_tweens[i]) _tweens[i]->_state = &_states[i];
}

// Gives up ownership without erasing the slot, so indices stay valid even in the middle of an
// Update pass. A tween that is not in this service's own list gives null.
TweenPool::Ptr TweenService::Take(Tween& tween) {
    for (size_t i = 0; i < _tweens.size(); ++i) {
        if (_tweens[i].get() != &tween) continue;
        // From now on the tween keeps its own state, and the service's copy is left for the sweep.
        tween._ownState = _states[i];
        tween._state = &tween._ownState;
        _states[i].killed = true;
        return std::move(_tweens[i]);
    }
    return nullptr;
}

Tween& TweenService::To(const Tracked* owner, std::function<float()> get, std::function<void(float)> set,
                        float end, float duration) {
    return Add<ValueTween<float>>(std::move(get), std::move(set), end, duration).SetOwner(owner);
}
Tween& TweenService::To(const Tracked* owner, std::function<int()> get, std::function<void(int)> set, int end,
                        float duration) {
    return Add<ValueTween<int>>(std::move(get), std::move(set), end, duration).SetOwner(owner);
}
Tween& TweenService::To(const Tracked* owner, std::function<Vec3()> get, std::function<void(Vec3)> set,
                        Vec3 end, float duration) {
    return Add<ValueTween<Vec3>>(std::move(get), std::move(set), end, duration).SetOwner(owner);
}
Tween& TweenService::To(const Tracked* owner, std::function<Rgba()> get, std::function<void(Rgba)> set,
                        Rgba end, float duration) {
    return Add<ValueTween<Rgba>>(std::move(get), std::move(set), end, duration).SetOwner(owner);
}
// Punches and shakes are built on this: `startup` records the starting value and `apply` writes
// start plus offset.
Tween& TweenService::Curve(const Tracked* owner, std::function<void()> startup,
                           std::function<void(float)> apply, float duration) {
    return Add<CurveTween>(std::move(startup), std::move(apply), duration).SetOwner(owner);
}

Sequence& TweenService::NewSequence() {
    return Add<Sequence>();
}

Tween& TweenService::To(const Tracked* owner, float* value, float end, float duration) {
    return Add<FieldTween<float>>(value, end, duration).SetOwner(owner);
}
Tween& TweenService::To(const Tracked* owner, Rgba* value, Rgba end, float duration) {
    return Add<FieldTween<Rgba>>(value, end, duration).SetOwner(owner);
}

// The setters below run only while the tween's owner (the object) is alive, so raw captures are safe.

Tween& TweenService::Move(SceneObject& o, Vec3 to, float duration) {
    // The axis is -1 when the whole vector is the target; the one-axis forms pass 0, 1 or 2.
    return Add<ObjectTween>(o, ObjectTween::Property::Position, -1, to, duration);
}

Tween& TweenService::LocalMove(SceneObject& o, Vec3 to, float duration) {
    return Add<ObjectTween>(o, ObjectTween::Property::LocalPosition, -1, to, duration);
}

Tween& TweenService::MoveAxis(SceneObject& o, int axis, float to, float duration, bool local) {
    auto property = local ? ObjectTween::Property::LocalPosition : ObjectTween::Property::Position;
    // For axis 1 and target 5 the vector is (0, 5, 0). The index goes with it because the zeros
    // alone can't be told from real targets.
    return Add<ObjectTween>(o, property, AxisIndex(axis), WithAxis({}, axis, to), duration);
}

Tween& TweenService::Scale(SceneObject& o, Vec3 to, float duration) {
    return Add<ObjectTween>(o, ObjectTween::Property::LocalScale, -1, to, duration);
}

Tween& TweenService::ScaleAxis(SceneObject& o, int axis, float to, float duration) {
    return Add<ObjectTween>(o, ObjectTween::Property::LocalScale, AxisIndex(axis), WithAxis({}, axis, to),
                            duration);
}

Tween& TweenService::Rotate(SceneObject& o, Vec3 eulerTo, float duration, bool local) {
    return Add<RotateTween>(o, eulerTo, local, duration);
}

// The start is read when the tween starts, not when it is made, so changes during a delay are
// kept. Both lambdas share it through the shared_ptr. Each step writes start plus offset,
// replacing any other change made to the scale meanwhile.
Tween& TweenService::PunchScale(SceneObject& o, Vec3 punch, float duration, int vibrato, float elasticity) {
    SceneObject* p = &o;
    auto start = std::make_shared<Vec3>();
    return Curve(
               p, [p, start] { *start = p->LocalScale(); },
               [p, start, punch, vibrato, elasticity](float k) {
                   p->SetLocalScale(*start + punch * PunchCurve(k, vibrato, elasticity));
               },
               duration)
        .SetEase(Ease::Linear);
}

Tween& TweenService::PunchPosition(SceneObject& o, Vec3 punch, float duration, int vibrato,
                                   float elasticity) {
    SceneObject* p = &o;
    auto start = std::make_shared<Vec3>();
    return Curve(
               p, [p, start] { *start = p->LocalPosition(); },
               [p, start, punch, vibrato, elasticity](float k) {
                   p->SetLocalPosition(*start + punch * PunchCurve(k, vibrato, elasticity));
               },
               duration)
        .SetEase(Ease::Linear);
}

Tween& TweenService::ShakePosition(SceneObject& o, float duration, Vec3 strength, int vibrato,
                                   float randomness, bool snapping, bool fadeOut) {
    SceneObject* p = &o;
    Random* rng = &_random;
    auto start = std::make_shared<Vec3>();
    // The outer pointer is a slot both lambdas can share now; the path itself is filled in at
    // startup. `apply` reads through it, so startup has to run first. Random numbers are therefore
    // drawn when the shake starts, not when it is created.
    auto path = std::make_shared<std::shared_ptr<ShakePath>>();
    return Curve(
               p,
               [=] {
                   *start = p->LocalPosition();
                   *path = MakeShake(*rng, duration, strength, vibrato, randomness, snapping, fadeOut);
               },
               [=](float k) { p->SetLocalPosition(*start + (*path)->At(k)); }, duration)
        .SetEase(Ease::Linear);
}

Tween& TweenService::ShakeRotation(SceneObject& o, float duration, Vec3 strength, int vibrato,
                                   float randomness, bool fadeOut) {
    SceneObject* p = &o;
    Random* rng = &_random;
    auto start = std::make_shared<Quat>();
    auto path = std::make_shared<std::shared_ptr<ShakePath>>();
    return Curve(
               p,
               [=] {
                   *start = p->LocalRotation();
                   *path = MakeShake(*rng, duration, strength, vibrato, randomness, false, fadeOut);
               },
               [=](float k) { p->SetLocalRotation(*start * Quat::Euler((*path)->At(k))); }, duration)
        .SetEase(Ease::Linear);
}

// Marks matching tweens as killed and returns how many; their slots go in a later sweep. Tweens
// inside a sequence are not in this list and are not counted. The size is read again each time
// round, so a matching tween added by a callback during the loop is reached too.
int TweenService::KillAll(const Tracked* owner, bool complete) {
    int n = 0;
    Ref<Tracked> target(owner);
    for (size_t i = 0; i < _tweens.size(); ++i) {
        Tween* t = _tweens[i].get();
        // The `owned` test keeps tweens without an owner from matching, whatever `target` compares
        // equal to.
        if (t && t->IsPlaying() && t->_state->owned && t->_state->owner == target) {
            t->Kill(complete);
            ++n;
        }
    }
    return n;
}

int TweenService::ActiveCount() const {
    int n = 0;
    for (size_t i = 0; i < _tweens.size(); ++i)
        if (_tweens[i] && _states[i].Playing()) ++n;
    return n;
}

void TweenService::Update(float scaledDelta, float unscaledDelta) {
    // Tweens created by callbacks during this pass wait for the next frame.
    size_t count = _tweens.size();
    // A callback may kill a tween at an index already passed, which the loop can't notice; the
    // changed counter shows it.
    std::uint32_t kills = Tween::s_kills;
    bool ended = false;
    for (size_t i = 0; i < count; ++i) {
        // A callback may make tweens, which moves the states: `s` is not used after one runs.
        Tween::State& s = _states[i];
        // This test comes before any use of _tweens[i], which is null for a taken tween.
        if (!s.Playing()) {
            ended = true;
            continue;
        }
        float dt = s.unscaled ? unscaledDelta : scaledDelta;
        // A started tween inside the loop it played last, with no update callback, is stepped here as
        // Advance would step it: floats on their state alone, other kinds by one render.
        if (s.started && !s.hasOnUpdate && s.OwnerAlive()) {
            float elapsed = s.elapsed + dt;
            float time;
            // With delay 0.5, elapsed 0.7 and a step of 0.1, the loop time is looked up for 0.3.
            // The epsilon lets a sum just short of the delay count as reaching it, and the max
            // then stops the difference going below zero.
            if (elapsed + k_TweenTimeEpsilon >= s.delay &&
                s.InLastLoop(std::max(0.0f, elapsed - s.delay), time)) {
                // Stored only once the short path is certain, since Advance adds dt itself and
                // would otherwise count the step twice.
                s.elapsed = elapsed;
                if (s.kind == Tween::Kind::FloatField)
                    *s.value = s.FloatAt(time);
                else if (s.kind == Tween::Kind::Float)
                    static_cast<ValueTween<float>&>(*_tweens[i])._setter(s.FloatAt(time));
                else
                    _tweens[i]->Render(time, !(s.yoyo && s.lastLoop % 2 == 1));
                continue;
            }
        }
        if (!_tweens[i]->Advance(dt)) ended = true;
    }
    // Something to sweep only when a tween ended or was killed in the pass, or tweens were made in it.
    if (ended || Tween::s_kills != kills || _tweens.size() != count) Sweep();
}

// Moves live entries down in order: from A, ended, C, the last moves to slot 1 and the tail is
// erased, leaving A, C. Erasing from the end never reallocates, so entries that did not move keep
// valid state pointers.
void TweenService::Sweep() {
    size_t kept = 0;
    for (size_t i = 0; i < _tweens.size(); ++i) {
        if (!_tweens[i] || !_states[i].Playing()) continue;
        if (kept != i) {
            _tweens[kept] = std::move(_tweens[i]);  // destroys an ended tween left there
            _states[kept] = _states[i];
            _tweens[kept]->_state = &_states[kept];
        }
        ++kept;
    }
    _tweens.erase(_tweens.begin() + static_cast<std::ptrdiff_t>(kept), _tweens.end());
    _states.erase(_states.begin() + static_cast<std::ptrdiff_t>(kept), _states.end());
}

void TweenService::Clear() {
    // Tweens are destroyed before the states they point into.
    _tweens.clear();
    _states.clear();
}

}  // namespace engine
