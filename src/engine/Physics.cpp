// Overlap checks between sphere colliders and triggers.
#include "engine/Physics.h"

#include <algorithm>

#include "engine/SceneObject.h"
#include "engine/SphereCollider.h"

namespace engine {

// Keeps the registered colliders and the pairs that overlapped at the last step. A step drops
// colliders that are gone or off, tests triggers against the rest, and reports a pair only if it
// was not in the previous set. Colliders are held as references that turn empty on destruction, so
// a missed removal leaves no dangling pointer.
void Physics::Add(SphereCollider& collider) {
    Ref<SphereCollider> ref(&collider);
    if (std::find(_colliders.begin(), _colliders.end(), ref) == _colliders.end()) _colliders.push_back(ref);
}

void Physics::Remove(SphereCollider& collider) {
    Ref<SphereCollider> ref(&collider);
    std::erase(_colliders, ref);
    // Forget pairs on either side, so a collider added back while still overlapping counts as a
    // new entry.
    std::erase_if(_touching, [&](const Key& k) {
        return (std::get<0>(k) == collider.Slot() && std::get<1>(k) == collider.Generation()) ||
               (std::get<2>(k) == collider.Slot() && std::get<3>(k) == collider.Generation());
    });
}

void Physics::Step() {
    std::erase_if(_colliders, [](const Ref<SphereCollider>& r) { return !r || !r->IsActiveAndEnabled(); });
    std::vector<SphereCollider*> live;
    for (auto& r : _colliders) live.push_back(r.Get());
    std::set<Key> now;
    // References, not pointers: one hook may destroy a collider that a later entry names.
    std::vector<std::pair<Ref<SphereCollider>, Ref<SphereCollider>>> entries;
    for (SphereCollider* trigger : live) {
        if (!trigger->IsTrigger) continue;
        for (SphereCollider* other : live) {
            if (other == trigger || &other->Object() == &trigger->Object()) continue;
            float reach = trigger->WorldRadius() + other->WorldRadius();
            // Compared squared to avoid a root. Radii 1 and 2 give reach 3, so a squared distance
            // of 9, just touching, still counts.
            if ((trigger->WorldCenter() - other->WorldCenter()).SqrMagnitude() > reach * reach) continue;
            Key key{trigger->Slot(), trigger->Generation(), other->Slot(), other->Generation()};
            now.insert(key);
            if (!_touching.count(key)) entries.emplace_back(trigger, other);
        }
    }
    // Stored before the hooks run, so a Remove made from a hook edits the new set.
    _touching = std::move(now);
    // Hooks run after the whole check, so one that moves or switches things off cannot skew it.
    for (auto& [triggerRef, otherRef] : entries) {
        SphereCollider* trigger = triggerRef.Get();
        SphereCollider* other = otherRef.Get();
        if (!trigger || !other || !trigger->IsActiveAndEnabled()) continue;
        SceneObject& obj = trigger->Object();
        for (int i = 0; i < obj.ComponentCount(); ++i) {
            Component* c = obj.ComponentAt(i);
            if (c->IsActiveAndEnabled()) c->OnOverlapEnter(*other);
        }
    }
}

}  // namespace engine
