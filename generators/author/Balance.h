// A designer's view of many bot games on one map: where pieces went, which islands were reached, and
// where games were lost, tallied from the games' reports.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Math.h"
#include "game/MapTemplate.h"

namespace skerry_author {

// One island of the map as the reveal floods it: its cells and what it holds.
struct Island {
    std::vector<engine::Vec2i> Cells;  // from the lowest row up, left to right
    std::string Holds;                 // "3 skulls", "chest, 3 skulls", "boss", "exit", "nothing"
};

// The islands of `map`, numbered from the bottom row up (hidden tiles side by side are one island).
std::vector<Island> IslandsOf(const skerry::MapTemplate& map);

struct BalanceTally {
    int Games = 0;
    int Wins = 0;
    int Stuck = 0;  // neither won nor lost when the report ends
    int Placements = 0;
    std::array<int, 54> PlacedOn{};       // games in which a piece covered the cell (row by row from row 0)
    std::vector<int> Reached;             // by island: games that revealed it
    std::vector<int> LostAt;              // by island: games lost in its fight
    std::map<std::string, int> DeadEnds;  // games lost with no move left, by the reason the game gave
    int LostElsewhere = 0;                // lost with no fight or dead end to blame (the report says none)
};

// Adds one game's report (a headless bot run to its panel) to `tally`. The cells a piece covered are the
// sea of the map that is land at the end; a loss is blamed on a dead end when the game met one, else on
// the island of the last fight that started.
void TallyGame(const skerry::MapTemplate& map, const std::vector<Island>& islands,
               const nlohmann::json& report, BalanceTally& tally);

// The table: a line per island (where, what it holds, how often reached, games lost there), the dead
// ends, and the wins with their interval.
std::string BalanceTable(const std::string& map, const std::vector<Island>& islands,
                         const BalanceTally& tally);

}  // namespace skerry_author
