// The game's state machine values and their names.
#pragma once

#include <cstdint>

namespace skerry {

enum class GameState : int32_t { Init = 0, Explore = 1, Combat = 2, GameOver = 3 };

constexpr const char* ToString(GameState s) {
    switch (s) {
        case GameState::Init:
            return "Init";
        case GameState::Explore:
            return "Explore";
        case GameState::Combat:
            return "Combat";
        case GameState::GameOver:
            return "GameOver";
    }
    return "?";
}

}  // namespace skerry
