// The rules a map keeps to be playable at all, beyond its file's form.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace skerry {

struct MapTemplate;

// One broken rule: the cell it shows at (none for a rule of the whole map) and, in plain words, the rule.
struct MapProblem {
    std::optional<engine::Vec2i> Cell;
    std::string Rule;
    // "tile (x, y)", or "rows" (the grid as a whole) when no one cell shows it.
    std::string Where() const;
};

// Every rule `map` breaks, in this order: no start island; no exit or a second exit island; no boss or a
// second one, or a boss whose bossPosition lies off its island; a half (or quarter) of a drawn two-cell (or 2
// × 2) hidden island without its other parts; two islands side by side (a reveal floods across hidden tiles,
// so they would play as one); an island no placement could ever reach. Empty for a playable map.
std::vector<MapProblem> FindMapProblems(const MapTemplate& map);

// The hidden islands of `map` as a reveal floods them (hidden tiles side by side are one island),
// numbered from the bottom row up, each's cells from its lowest row up, left to right.
std::vector<std::vector<engine::Vec2i>> HiddenIslands(const MapTemplate& map);

// A tile's coordinates as the messages and tables write them: "(x, y)".
std::string CellName(engine::Vec2i c);

}  // namespace skerry
