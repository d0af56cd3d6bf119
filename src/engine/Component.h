// Base class of behaviour attached to a scene object, with the lifecycle hooks the frame calls.
#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/Ref.h"

namespace engine {

// Kinds of component the engine's own walks look for every frame (drawing, the interface, the
// pointer), asked by a bit instead of a dynamic_cast, which compares type names at each step.
enum class ComponentKind : uint8_t {
    Drawable = 1 << 0,
    SortGroup = 1 << 1,
    Canvas = 1 << 2,
    CanvasGroup = 1 << 3,
    Graphic = 1 << 4,
    UiRect = 1 << 5,
    PointerTarget = 1 << 6,
    PointerHandler = 1 << 7,
};

class Engine;
class SceneObject;
class SphereCollider;

// A component belongs to exactly one scene object, which owns it.
// Hook order for one component: OnCreate once (the first time its object is active in the scene),
// OnEnable / OnDisable at every switch, OnFirstFrame once before its first OnFrame, then every frame
// OnFrame and, after every component's OnFrame, OnLateFrame. OnDestroy runs once, before deletion.
class Component : public Tracked {
public:
    ~Component() override = default;

    SceneObject& Object() const { return *_object; }
    // The engine of this component's scene (object, then scene, then engine). Every hook runs in a
    // scene; outside them, call it only while the object is in one.
    Engine& GetEngine() const;
    bool Enabled() const { return _enabled; }
    // Switches the component on or off; runs OnEnable / OnDisable when its object is active.
    void SetEnabled(bool enabled);
    // Enabled and on an object that is active in the scene.
    bool IsActiveAndEnabled() const;
    // True when this component is of `kind` (or derives from it).
    bool Is(ComponentKind kind) const { return (_kinds & static_cast<uint8_t>(kind)) != 0; }

protected:
    Component() = default;
    // Called by the constructor of each class that has a kind.
    void AddKind(ComponentKind kind) { _kinds |= static_cast<uint8_t>(kind); }

    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnFirstFrame() {}
    // These two do nothing but note that the component's class has no hook of its own, so the frame
    // stops calling it; an override must not call them.
    virtual void OnFrame() { _noFrameHook = true; }
    virtual void OnLateFrame() { _noLateFrameHook = true; }
    // A collider started overlapping this component's trigger (see SphereCollider).
    virtual void OnOverlapEnter(SphereCollider& /*other*/) {}
    virtual void OnDestroy() {}

private:
    friend class SceneObject;
    friend class Engine;
    friend class Physics;

    // Called by the object when it becomes active / inactive in the scene.
    void ObjectActivated();
    void ObjectDeactivated();

    SceneObject* _object = nullptr;
    bool _enabled = true;
    bool _created = false;
    bool _enableCalled = false;  // OnEnable ran and no OnDisable since
    bool _started = false;
    bool _destroyed = false;
    bool _noFrameHook = false;
    bool _noLateFrameHook = false;
    uint8_t _kinds = 0;
};

// `c` as a T, or null. Where T or a base of it has a kind (k_Kind, and KindClass the class that
// names it), a component without the bit is no T; one with it is cast statically when T is that
// very class, and otherwise (a class derived from it, a cross-cast) by dynamic_cast.
template <class T, class C>
T* ComponentAs(C* c) {
    using Plain = std::remove_cv_t<T>;
    if constexpr (requires { Plain::k_Kind; }) {
        if (!c || !c->Is(Plain::k_Kind)) return nullptr;
        if constexpr (std::is_same_v<typename Plain::KindClass, Plain> && std::is_base_of_v<Component, Plain>)
            return static_cast<T*>(c);
    }
    return dynamic_cast<T*>(c);
}

}  // namespace engine
