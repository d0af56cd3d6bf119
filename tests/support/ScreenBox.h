// Boxes on the screen: an interface element's, and the cells of the map an element would hide.
#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/render/Camera.h"
#include "game/Map.h"
#include "game/MapRules.h"
#include "game/Tile.h"

namespace skerry_test {

// The smallest upright box round `corners` (screen pixels).
struct ScreenBox {
    engine::Vec2 lo;
    engine::Vec2 hi;

    static ScreenBox Round(const std::array<engine::Vec2, 4>& corners) {
        ScreenBox b{corners[0], corners[0]};
        for (engine::Vec2 p : corners) {
            b.lo = {std::min(b.lo.x, p.x), std::min(b.lo.y, p.y)};
            b.hi = {std::max(b.hi.x, p.x), std::max(b.hi.y, p.y)};
        }
        return b;
    }
    bool Overlaps(const ScreenBox& o) const {
        return hi.x > o.lo.x && lo.x < o.hi.x && hi.y > o.lo.y && lo.y < o.hi.y;
    }
};

// The cells of `map` that `box` would hide when `cam` shows them, as "(x, y)".
inline std::vector<std::string> CellsUnder(const skerry::Map& map, const engine::Camera& cam,
                                           const ScreenBox& box) {
    std::vector<std::string> out;
    for (int x = 0; x < skerry::Map::k_mapSizeX; ++x)
        for (int y = 0; y < skerry::Map::k_mapSizeY; ++y) {
            const skerry::Tile* t = map.TileAt({x, y});
            if (!t) continue;
            engine::Vec3 c = t->Object().Position();
            engine::Vec2 a = cam.WorldToScreen(c - engine::Vec3{0.5f, 0, 0.5f});
            engine::Vec2 b = cam.WorldToScreen(c + engine::Vec3{0.5f, 0, 0.5f});
            ScreenBox cell{{std::min(a.x, b.x), std::min(a.y, b.y)},
                           {std::max(a.x, b.x), std::max(a.y, b.y)}};
            if (cell.Overlaps(box)) out.push_back(skerry::CellName({x, y}));
        }
    return out;
}

}  // namespace skerry_test
