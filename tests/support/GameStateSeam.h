// A test's way to put the game into a state directly, as the game controller's own rules would.
#pragma once

#include "game/GameState.h"
#include "managers/GameManager.h"

namespace skerry_test {

// The game controller lets only this in to its state write (the report sees the write as it would a
// game's). For setting a scene up (a fight in Combat, a game held in Init); a test of the rules reports
// to the controller instead.
struct GameStateSeam {
    static void Set(skerry::GameState state) { skerry::GameManager::SetGameState(state); }
};

}  // namespace skerry_test
