// A named set of root scene objects; the engine keeps the loaded scene and the persistent one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/SceneObject.h"

namespace engine {

class Engine;

class Scene {
public:
    // `engine` (may be null, for a scene no engine runs) is the engine that owns the scene.
    explicit Scene(std::string name, Engine* engine = nullptr) : _name(std::move(name)), _engine(engine) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return _name; }
    Engine* GetEngine() const { return _engine; }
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
    Engine* _engine;
    std::vector<std::unique_ptr<SceneObject>> _roots;
};

}  // namespace engine
