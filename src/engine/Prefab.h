// A template object: how to build an object tree, with the transform its clones start from.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Math.h"

namespace engine {

class SceneObject;

// Cloning a prefab builds a fresh object from `Build`; no hook runs until the whole tree is built and
// placed in the scene, so `Build` may wire components of the tree to each other freely.
struct Prefab {
    std::string Name;
    Vec3 Position;
    Quat Rotation;
    Vec3 Scale{1, 1, 1};
    bool Active = true;
    std::function<void(SceneObject&)> Build;
};

using PrefabRef = std::shared_ptr<const Prefab>;

}  // namespace engine
