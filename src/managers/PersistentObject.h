// The template of the persistent object: the managers that outlive the game scene.
#pragma once

#include "engine/Prefab.h"

namespace engine {
class Engine;
}

namespace skerry {

// Sound manager (one music source, six effect sources), effects manager (five effect templates and its
// canvas), reward manager (its canvas above the game's, the icon template and the coin sprite) and
// KeepAlive, which moves the clone into the persistent scene. Clone it only into `engine`, whose assets
// its effects load from.
engine::PrefabRef MakePersistentObjectTemplate(engine::Engine& engine);

}  // namespace skerry
