// Where on the screen a scripted pointer must go to reach a piece, a map tile or a button, as a player's
// finger would: positions in logical view pixels through the main camera.
#pragma once

#include <string>

#include "engine/Math.h"

namespace engine {
class Engine;
}

namespace skerry_app {

// The middle of the centre cell of the piece in shop slot "A" or "B"; false with `why` when the slot
// holds no piece.
bool SlotPiecePoint(const std::string& slot, engine::Vec2& out, std::string& why);
// The point of map tile (x, y) that a piece dropped there lands on: the middle of the area the drop
// reads as that tile (see Map::WorldToTileCoords), a quarter tile up and right of the tile's middle;
// false with `why` when there is no map or no such tile.
bool TilePoint(engine::Vec2i tile, engine::Vec2& out, std::string& why);
// The middle of the visible, active button whose name or caption is `caption`; false with `why` when
// there is none.
bool ButtonPoint(engine::Engine& engine, const std::string& caption, engine::Vec2& out, std::string& why);

}  // namespace skerry_app
