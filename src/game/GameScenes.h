// Registers the game's scenes and report fields with the engine.
#pragma once

#include <string>

namespace engine {
class Engine;
}

namespace skerry {

// The game scene: the boot screen opens it once, and every new game reloads it.
inline constexpr const char* k_FirstScene = "1_Game";
// The scene the application opens with: the boot screen (game/BootScene.h), shown once per run.
inline constexpr const char* k_BootScene = "0_Boot";

// Starts a new run on `engine`: gives it a fresh game context (game/GameContext.h) with the helpers'
// generator seeded from the engine's seed, and registers every scene of the game and the game's report
// providers. Call once per engine, before it loads a scene.
void RegisterGame(engine::Engine& engine);

}  // namespace skerry
