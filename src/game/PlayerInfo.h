// The purse of one game.
#pragma once

#include <cstdint>

namespace skerry {

class PlayerInfo {
public:
    int32_t SoftCoins = 0;
};

}  // namespace skerry
