// Scene object hierarchy, activation and transform.
#include "engine/SceneObject.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/PointerHandler.h"
#include "engine/Scene.h"

namespace engine {
namespace {
int s_nextObjectId = 1;

// A zero divisor gives 0 on that axis instead of infinity or NaN: (6, 4, 2) by (2, 0, 1) is (3, 0,
// 2).
Vec3 SafeDivide(Vec3 a, Vec3 b) {
    auto div = [](float p, float q) { return q != 0 ? p / q : 0.0f; };
    return {div(a.x, b.x), div(a.y, b.y), div(a.z, b.z)};
}
}  // namespace

SceneObject::SceneObject(std::string name) : _id(s_nextObjectId++), _name(std::move(name)) {}

// The explicit clears matter: members are otherwise destroyed in reverse order of declaration,
// which would take _components before _children.
SceneObject::~SceneObject() {
    // Children first, then components: a component's destructor may still look at its children.
    _children.clear();
    _components.clear();
}

SceneObject& SceneObject::CreateChild(std::string name) {
    auto child = std::make_unique<SceneObject>(std::move(name));
    SceneObject& ref = *child;
    AdoptChild(std::move(child));
    return ref;
}

bool SceneObject::IsUnder(const SceneObject& other) const {
    for (const SceneObject* o = this; o; o = o->_parent)
        if (o == &other) return true;
    return false;
}

void SceneObject::AdoptChild(std::unique_ptr<SceneObject> child) {
    // Parent, ownership and scene are all in place before RefreshActive, because the hooks it runs
    // may look at any of them. A child that was active and stays so gets no hooks.
    NoteStructureChange();
    child->_parent = this;
    SceneObject& ref = *child;
    _children.push_back(std::move(child));
    ref.SetSceneRecursive(_scene);
    ref.RefreshActive();
}

// Hands ownership to the caller, leaving _scene and the active flag as they were until the object
// is adopted again. Null when neither a parent nor a scene holds it.
std::unique_ptr<SceneObject> SceneObject::DetachFromOwner() {
    NoteStructureChange();
    if (_parent) {
        auto& siblings = _parent->_children;
        auto it = std::find_if(siblings.begin(), siblings.end(), [this](auto& c) { return c.get() == this; });
        std::unique_ptr<SceneObject> self = std::move(*it);
        siblings.erase(it);
        _parent = nullptr;
        return self;
    }
    if (_scene) return _scene->RemoveRoot(this);
    return nullptr;
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorld) {
    if (parent == _parent) return;
    if (parent && parent->IsUnder(*this)) return;  // would make a cycle
    // World values are read while the old parent chain is still intact; DetachFromOwner clears
    // _parent.
    Vec3 worldPos = Position();
    Quat worldRot = Rotation();
    Vec3 worldScale = LossyScale();
    Scene* scene = _scene;
    std::unique_ptr<SceneObject> self = DetachFromOwner();
    if (!self) return;
    if (keepWorld) {
        if (parent) {
            // With an unrotated parent at (10, 0, 0) of scale 2, an object at world (14, 0, 0) of
            // scale 1 gets local position (2, 0, 0) and local scale 0.5.
            _localPosition = parent->InverseTransformPoint(worldPos);
            _localRotation = parent->Rotation().Inverse() * worldRot;
            _localScale = SafeDivide(worldScale, parent->LossyScale());
        } else {
            _localPosition = worldPos;
            _localRotation = worldRot;
            _localScale = worldScale;
        }
    }
    if (parent) {
        parent->AdoptChild(std::move(self));
    } else if (scene) {
        scene->AddRoot(std::move(self));
    }
}

void SceneObject::SetSceneRecursive(Scene* scene) {
    _scene = scene;
    for (auto& c : _children) c->SetSceneRecursive(scene);
}

void SceneObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    RefreshActive();
}

void SceneObject::RefreshActive() {
    // A root has no parent to ask, so being in a scene stands in for an active one.
    bool parentActive = _parent ? _parent->_activeInHierarchy : _scene != nullptr;
    bool now = _activeSelf && parentActive && !_destroyPending;
    // Stopping here skips the whole subtree, which is sound because children depend on this object
    // only through _activeInHierarchy.
    if (now == _activeInHierarchy) return;
    NoteStructureChange();
    // Set before the hooks run, so they see the new state, and a hook that deactivates the object
    // again ends the activation loop below.
    _activeInHierarchy = now;
    if (now) {
        // Index loops: hooks may add components or children while we walk.
        for (size_t i = 0; i < _components.size() && _activeInHierarchy; ++i)
            _components[i]->ObjectActivated();
    } else {
        ++_activationEpoch;
        for (size_t i = 0; i < _components.size(); ++i) _components[i]->ObjectDeactivated();
    }
    for (size_t i = 0; i < _children.size(); ++i) _children[i]->RefreshActive();
}

void SceneObject::Attach(std::unique_ptr<Component> component) {
    NoteStructureChange();
    component->_object = this;
    Component* c = component.get();
    // A handler is a second base, not a component class: its kind is found once, here.
    if (dynamic_cast<PointerHandler*>(c)) c->AddKind(ComponentKind::PointerHandler);
    _components.push_back(std::move(component));
    // On an inactive object the component waits: RefreshActive calls ObjectActivated when the
    // object becomes active.
    if (_activeInHierarchy) c->ObjectActivated();
}

Engine* SceneObject::GetEngine() const {
    return _scene ? _scene->GetEngine() : nullptr;
}

void SceneObject::Destroy() {
    // Keeps a repeated call from queueing the object twice. Without an engine only the flag is
    // set, and it stops RefreshActive from making the object active.
    if (_destroyPending) return;
    _destroyPending = true;
    if (Engine* e = GetEngine()) {
        e->QueueDestroy(this);
    }
}

void SceneObject::MarkPersistent() {
    Engine* e = GetEngine();
    if (!e) return;
    SceneObject* root = this;
    while (root->_parent) root = root->_parent;
    e->MakePersistent(*root);
}

void SceneObject::RunDestroyHooks() {
    NoteStructureChange();
    for (auto& child : _children) child->RunDestroyHooks();
    for (auto& c : _components) {
        // Lets the hooks run again over the same tree without calling OnDestroy twice.
        if (c->_destroyed) continue;
        c->ObjectDeactivated();
        // Set before OnDestroy, so GetComponent no longer finds this component from inside its own
        // hook.
        c->_destroyed = true;
        c->OnDestroy();
    }
    // Cleared directly, since RefreshActive would call ObjectDeactivated a second time.
    if (_activeInHierarchy) {
        _activeInHierarchy = false;
        ++_activationEpoch;
    }
}

// ---- transform

Vec3 SceneObject::TransformPoint(Vec3 p) const {
    // Scale, then rotate, then translate: with local position (10, 0, 0), scale 2 and no rotation,
    // (1, 0, 0) becomes (12, 0, 0).
    Vec3 inParent = _localPosition + _localRotation.Rotate(Vec3::Scale(_localScale, p));
    return _parent ? _parent->TransformPoint(inParent) : inParent;
}

Vec3 SceneObject::InverseTransformPoint(Vec3 world) const {
    // Undoes TransformPoint from the root downwards, each level in reverse order. An axis of zero
    // scale comes back as 0.
    Vec3 inParent = _parent ? _parent->InverseTransformPoint(world) : world;
    return SafeDivide(_localRotation.Inverse().Rotate(inParent - _localPosition), _localScale);
}

Vec3 SceneObject::Position() const {
    return _parent ? _parent->TransformPoint(_localPosition) : _localPosition;
}

void SceneObject::SetPosition(Vec3 world) {
    _localPosition = _parent ? _parent->InverseTransformPoint(world) : world;
}

Quat SceneObject::Rotation() const {
    return _parent ? _parent->Rotation() * _localRotation : _localRotation;
}

void SceneObject::SetRotation(Quat world) {
    // World rotation is parent * local, so the parent's inverse must multiply from the left;
    // quaternion products do not commute.
    _localRotation = _parent ? _parent->Rotation().Inverse() * world : world;
}

Vec3 SceneObject::LossyScale() const {
    // Multiplies axis by axis and ignores rotation, so it is only approximate where a rotated
    // object sits under a parent scaled unevenly.
    return _parent ? Vec3::Scale(_parent->LossyScale(), _localScale) : _localScale;
}

}  // namespace engine
