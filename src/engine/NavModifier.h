// Marks the 1 × 1 square at its object's position as walkable or not for the navigation surface above it.
#pragma once

#include "engine/Component.h"

namespace engine {

class NavModifier : public Component {
public:
    static constexpr int k_Walkable = 0;
    static constexpr int k_NotWalkable = 1;
    // 0: walkable; 1: not walkable.
    int Area = k_NotWalkable;
};

}  // namespace engine
