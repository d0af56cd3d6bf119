// An engine on the game's real generated assets, started as a fresh run of the program would be.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>

#include "engine/Engine.h"
#include "support/EngineFixture.h"

namespace skerry_test {

// Settings live in `settings`. The game's state is the engine's (game/GameContext.h), so tests do not
// see each other's games. With `startGame`, the game is registered and its scene loaded.
std::unique_ptr<engine::Engine> MakeGameEngine(const std::filesystem::path& settings, uint64_t seed = 1,
                                               bool startGame = true);

// A test on a fresh game of seed 3 (settings in a folder of its own).
class GameTest : public ::testing::Test {
protected:
    void SetUp() override { _engine = MakeGameEngine(_dir.Path(), 3); }
    void TearDown() override { _engine.reset(); }
    // Runs whole frames of 1/30 s for `seconds`.
    void StepSeconds(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 30 + 0.5); ++i) _engine->Frame();
    }

    TempDir _dir;
    std::unique_ptr<engine::Engine> _engine;
};

}  // namespace skerry_test
