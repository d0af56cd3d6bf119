// One entry of the shop's draw list: the pair of pieces a draw puts in the two slots.
#pragma once

#include "engine/Prefab.h"

namespace skerry {

struct DrawOrder {
    engine::PrefabRef PieceA;  // made a spawn piece
    engine::PrefabRef PieceB;  // made a clone piece
};

}  // namespace skerry
