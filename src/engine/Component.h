// Base class of behaviour attached to a scene object, with the lifecycle hooks the frame calls.
#pragma once

#include "engine/Ref.h"

namespace engine {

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

protected:
    Component() = default;

    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnFirstFrame() {}
    virtual void OnFrame() {}
    virtual void OnLateFrame() {}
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
};

}  // namespace engine
