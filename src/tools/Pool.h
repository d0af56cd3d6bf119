// A pool of pre-cloned scene objects: handed out while inactive, given back by deactivating them.
#pragma once

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Prefab.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"

namespace skerry {

// `T` is the component on the root of `Template`. Every pooled object is a child of the pool's object.
// An object is free while it is not active in the scene; the pool keeps no other bookkeeping.
template <class T>
class Pool : public engine::Component {
public:
    static constexpr int k_InitialPoolCount = 30;

    engine::PrefabRef Template;
    // Every object this pool made, in creation order; only ever appended to.
    std::vector<engine::Ref<T>> poolObjects;
    // False until Setup (or Reset) has run; an inactive pool hands out nothing.
    bool IsActive = false;

    // Makes `count` objects (none when below 1), then switches the pool on.
    void Setup(int count) {
        for (int i = 0; i < count; ++i) Create();
        IsActive = true;
    }

    // A free object, still inactive (the caller sets it up and activates it); makes one more when every
    // object is in use. Null while the pool is not switched on.
    virtual T* Retrieve() {
        if (!IsActive) return nullptr;
        for (auto& ref : poolObjects) {
            T* t = ref.Get();
            if (t && !t->Object().ActiveInHierarchy()) return t;
        }
        return Create();
    }

    // Clones one more object at the pool's position, switched off, named "Object[n]".
    virtual T* Create() {
        if (!Template) return nullptr;
        engine::Engine& e = GetEngine();
        engine::SceneObject& clone = e.Instantiate(*Template, Object());
        clone.SetPosition(Object().Position());
        clone.SetRotation(engine::Quat::Identity());
        clone.SetActive(false);
        clone.SetName("Object[" + std::to_string(poolObjects.size()) + "]");
        T* t = clone.GetComponent<T>();
        poolObjects.push_back(engine::Ref<T>(t));
        return t;
    }

    // Switches every pooled object off, in order, and the pool on.
    void Reset() {
        for (auto& ref : poolObjects)
            if (T* t = ref.Get()) t->Object().SetActive(false);
        IsActive = true;
    }
};

}  // namespace skerry
