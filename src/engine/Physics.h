// Overlap triggers: finds, once a frame, which colliders started overlapping which triggers.
#pragma once

#include <cstdint>
#include <set>
#include <tuple>
#include <vector>

#include "engine/Ref.h"

namespace engine {

class SphereCollider;

// Runs in the physics phase of the frame, after the late-frame hooks, on final positions. For each
// trigger, in the order the colliders were switched on, each collider newly overlapping it makes every
// enabled component on the trigger's object run OnOverlapEnter(collider) once. Leaving and coming back
// is a new entry; so is being switched off and on again.
class Physics {
public:
    void Add(SphereCollider& collider);
    void Remove(SphereCollider& collider);
    void Step();
    int ColliderCount() const { return static_cast<int>(_colliders.size()); }

private:
    using Key = std::tuple<uint32_t, uint32_t, uint32_t, uint32_t>;
    std::vector<Ref<SphereCollider>> _colliders;
    std::set<Key> _touching;
};

}  // namespace engine
