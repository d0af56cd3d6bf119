// Component lifecycle transitions.
#include "engine/Component.h"

#include "engine/SceneObject.h"

namespace engine {

// Runs a component's hooks as its own switch and its object's active state change, with
// _enableCalled shared by all the transitions so that OnEnable and OnDisable alternate.
Engine& Component::GetEngine() const {
    return *_object->GetEngine();
}

bool Component::IsActiveAndEnabled() const {
    return _enabled && !_destroyed && _object->ActiveInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    SceneObject::NoteStructureChange();
    _enabled = enabled;
    // On an inactive object only the flag is stored; ObjectActivated reads it later.
    if (!_object->ActiveInHierarchy() || _destroyed) return;
    if (enabled) {
        ObjectActivated();
    } else if (_enableCalled) {
        _enableCalled = false;
        OnDisable();
    }
}

void Component::ObjectActivated() {
    if (_destroyed) return;
    if (!_created) {
        _created = true;
        OnCreate();
    }
    // OnCreate may have switched the component or its object off again.
    if (_enabled && !_enableCalled && _object->ActiveInHierarchy()) {
        _enableCalled = true;
        OnEnable();
    }
}

void Component::ObjectDeactivated() {
    if (_enableCalled) {
        // Cleared before the hook, so a deactivation arriving from inside OnDisable does not run
        // it again.
        _enableCalled = false;
        OnDisable();
    }
}

}  // namespace engine
