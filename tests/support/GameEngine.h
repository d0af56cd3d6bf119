// An engine on the game's real generated assets, started as a fresh run of the program would be.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "engine/Engine.h"

namespace skerry_test {

// Settings live in `settings`. Every run-wide static of the game is put back to its start value
// (skerry::ResetRunState), so tests do not see each other's games. With `startGame`, the game is
// registered and its scene loaded.
std::unique_ptr<engine::Engine> MakeGameEngine(const std::filesystem::path& settings, uint64_t seed = 1,
                                               bool startGame = true);
// skerry::ResetRunState, for a test to call once its engine is gone.
void ResetGameStatics();

}  // namespace skerry_test
