// The game's state provider for the run report.
#pragma once

#include <nlohmann/json.hpp>

namespace engine {
class Engine;
}

namespace skerry {

// Writes the fields of the game on `engine` (troops, shop, ghost, panel, tutorial, state, coins,
// camera, map, tiles) into `state`. Reads only; call at report time, any frame.
void FillGameState(engine::Engine& engine, nlohmann::json& state);

}  // namespace skerry
