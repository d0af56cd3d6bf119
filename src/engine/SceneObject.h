// A node of the scene: name, identity, transform, children, components and activation.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine {

class Scene;

// Objects are created through Engine (CreateObject, Instantiate) or CreateChild, and owned by their
// parent or scene. Destroy() is deferred to the end of the frame, so nothing disappears inside a loop.
class SceneObject : public Tracked {
public:
    explicit SceneObject(std::string name);
    ~SceneObject() override;

    // Identity unique for the whole run (never reused).
    int Id() const { return _id; }
    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    // ---- hierarchy
    SceneObject* Parent() const { return _parent; }
    int ChildCount() const { return static_cast<int>(_children.size()); }
    SceneObject* Child(int index) const { return _children[static_cast<size_t>(index)].get(); }
    // Creates an (active) child at local position zero.
    SceneObject& CreateChild(std::string name);
    // Moves this object under `parent` (null: the root of its scene). With keepWorld the world
    // position, rotation and (approximately, for skewed chains) scale stay; otherwise the local ones.
    void SetParent(SceneObject* parent, bool keepWorld = true);
    Scene* GetScene() const { return _scene; }
    // The engine of the scene this object is in; null while it is in none (a prefab being built).
    Engine* GetEngine() const;
    // True if `other` is this object or one of its ancestors.
    bool IsUnder(const SceneObject& other) const;

    // ---- activation
    bool ActiveSelf() const { return _activeSelf; }
    // Active itself, under active parents and in a loaded scene.
    bool ActiveInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);
    // Bumped every time the object stops being active in the scene; timed tasks compare it.
    uint32_t ActivationEpoch() const { return _activationEpoch; }
    // Changes whenever what a frame walks may have changed, in any scene: an object added, moved,
    // destroyed or made active or inactive in its scene, a component added, destroyed or switched. The
    // engine keeps its list of components to call while this stays the same.
    static uint64_t StructureVersion() { return s_structureVersion; }
    // Called by the engine's own parts at each such change; nothing else needs to.
    static void NoteStructureChange() { ++s_structureVersion; }

    // ---- transform (world = parent chain applied to the local translation, rotation and scale)
    Vec3 LocalPosition() const { return _localPosition; }
    void SetLocalPosition(Vec3 p) { _localPosition = p; }
    Quat LocalRotation() const { return _localRotation; }
    void SetLocalRotation(Quat q) { _localRotation = q; }
    Vec3 LocalScale() const { return _localScale; }
    void SetLocalScale(Vec3 s) { _localScale = s; }
    Vec3 Position() const;
    void SetPosition(Vec3 world);
    Quat Rotation() const;
    void SetRotation(Quat world);
    Vec3 LossyScale() const;
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;

    // ---- components
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        Attach(std::move(owned));
        return ref;
    }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : _components)
            if (auto* t = ComponentAs<T>(c.get()); t && !c->_destroyed) return t;
        return nullptr;
    }
    // This object first, then its children depth-first in scene order.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (const auto& child : _children)
            if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }
    // This object first, then its parents upwards.
    template <class T>
    T* GetComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->_parent)
            if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    int ComponentCount() const { return static_cast<int>(_components.size()); }
    Component* ComponentAt(int index) const { return _components[static_cast<size_t>(index)].get(); }

    // ---- lifetime
    // Destroys this object and everything under it at the end of the frame.
    void Destroy();
    bool IsDestroyPending() const { return _destroyPending; }
    // Moves this object's root into the persistent scene, which survives scene loads.
    void MarkPersistent();

private:
    friend class Engine;
    friend class Scene;

    void Attach(std::unique_ptr<Component> component);
    // Re-evaluates ActiveInHierarchy from the parent chain and runs the enable / disable hooks.
    void RefreshActive();
    void SetSceneRecursive(Scene* scene);
    // Runs OnDisable / OnDestroy depth-first; called just before deletion.
    void RunDestroyHooks();
    std::unique_ptr<SceneObject> DetachFromOwner();
    void AdoptChild(std::unique_ptr<SceneObject> child);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !_activeInHierarchy) return;
        for (const auto& c : _components)
            if (auto* t = ComponentAs<T>(c.get()); t && !c->_destroyed) out.push_back(t);
        for (const auto& child : _children) child->CollectInChildren(out, includeInactive);
    }

    static inline uint64_t s_structureVersion = 0;

    int _id;
    std::string _name;
    SceneObject* _parent = nullptr;
    Scene* _scene = nullptr;
    std::vector<std::unique_ptr<SceneObject>> _children;
    std::vector<std::unique_ptr<Component>> _components;
    Vec3 _localPosition;
    Quat _localRotation;
    Vec3 _localScale{1, 1, 1};
    bool _activeSelf = true;
    bool _activeInHierarchy = false;
    bool _destroyPending = false;
    uint32_t _activationEpoch = 0;
};

}  // namespace engine
