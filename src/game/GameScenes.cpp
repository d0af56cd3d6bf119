// The game's scenes.
#include "game/GameScenes.h"

#include "engine/Engine.h"

namespace skerry {

void RegisterGame(engine::Engine& engine) {
    // The game scene; its objects are wired up by the game controller's issue of work.
    engine.RegisterScene(k_FirstScene, [](engine::Engine&) {});
}

}  // namespace skerry
