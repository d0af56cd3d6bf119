// A named set of root scene objects; the engine keeps the loaded scene and the persistent one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/SceneObject.h"

namespace engine {

class Scene {
public:
    explicit Scene(std::string name) : _name(std::move(name)) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return _name; }
    int RootCount() const { return static_cast<int>(_roots.size()); }
    SceneObject* Root(int index) const { return _roots[static_cast<size_t>(index)].get(); }
    // Finds the first root object with this name, or null.
    SceneObject* FindRoot(const std::string& name) const;

private:
    friend class SceneObject;
    friend class Engine;

    void AddRoot(std::unique_ptr<SceneObject> root);
    std::unique_ptr<SceneObject> RemoveRoot(SceneObject* root);
    // Runs the destroy hooks of every object and deletes them.
    void Clear();

    std::string _name;
    std::vector<std::unique_ptr<SceneObject>> _roots;
};

}  // namespace engine
