// Root objects of a scene.
#include "engine/Scene.h"

#include <algorithm>

namespace engine {

Scene::~Scene() {
    Clear();
}

SceneObject* Scene::FindRoot(const std::string& name) const {
    for (auto& r : _roots)
        if (r->Name() == name) return r.get();
    return nullptr;
}

void Scene::AddRoot(std::unique_ptr<SceneObject> root) {
    SceneObject::NoteStructureChange();
    root->_parent = nullptr;
    SceneObject& ref = *root;
    _roots.push_back(std::move(root));
    ref.SetSceneRecursive(this);
    ref.RefreshActive();
}

std::unique_ptr<SceneObject> Scene::RemoveRoot(SceneObject* root) {
    auto it = std::find_if(_roots.begin(), _roots.end(), [root](auto& r) { return r.get() == root; });
    if (it == _roots.end()) return nullptr;
    SceneObject::NoteStructureChange();
    std::unique_ptr<SceneObject> out = std::move(*it);
    _roots.erase(it);
    return out;
}

void Scene::Clear() {
    SceneObject::NoteStructureChange();
    // Hooks of one root may touch another, so run them all before deleting anything.
    for (size_t i = 0; i < _roots.size(); ++i) _roots[i]->RunDestroyHooks();
    _roots.clear();
}

}  // namespace engine
