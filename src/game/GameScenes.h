// Registers the game's scenes and report fields with the engine.
#pragma once

#include <string>

namespace engine {
class Engine;
}

namespace skerry {

// The scene the application opens with.
inline constexpr const char* k_FirstScene = "1_Game";

// Registers every scene of the game and the game's report providers. Call once per engine.
void RegisterGame(engine::Engine& engine);

}  // namespace skerry
