// The game's state provider for the run report.
#pragma once

#include <nlohmann/json.hpp>

namespace skerry {

// Writes the game's fields (troops, shop, ghost, panel, tutorial, state, coins, camera, map, tiles)
// into `state`. Reads only; call at report time, any frame.
void FillGameState(nlohmann::json& state);

}  // namespace skerry
