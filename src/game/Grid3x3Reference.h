// The 3 × 3 holder of a piece's tiles.
#pragma once

#include <array>
#include <cstddef>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "game/Tile.h"

namespace skerry {

// The 3 × 3 holder of a piece's tiles, row-major from the top-left (index = row × 3 + col).
class Grid3x3Reference : public engine::Component {
public:
    std::array<engine::Ref<Tile>, 9> references;
    // `row` and `col` in 0..2.
    Tile* GetAt(int row, int col) const { return references.at(static_cast<size_t>(row * 3 + col)).Get(); }
};

}  // namespace skerry
