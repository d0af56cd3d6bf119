// Piece templates and the shop's draw list as files a designer edits by hand.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Prefab.h"
#include "game/DrawOrder.h"

namespace engine {
class Assets;
}

namespace skerry {

// "Pieces/NAME.json":
//   {"cells": [".##", ".#.", "..."], "price": 5, "spawnPositions": [[x, z], ...five...]}
// `cells` is the 3 × 3 frame as seen on screen, top row first: '#' a land cell, '.' none. The centre
// cell is always land (the piece is held and placed by it). Only shapes the island art can draw are
// accepted: one cell; the centre and one side neighbour; or an L of the centre, a side neighbour and
// the corner next to that neighbour — except ["##.", ".#.", "..."], an L the art draws only when held by
// its other end (["...", ".##", "..#"]); or four to nine cells in any layout, drawn as single cells.
// "price" (whole coins, 0 to 999) defaults to 5. "spawnPositions" are exactly five points (x to the
// right, z up, in tiles from the centre cell's middle), each on a land cell (a cell covers half a tile
// either way of its middle, edges included): where the troops of a spawn piece wait. Any other field,
// and every fault, is reported with the file and the field, and the template is refused.
struct PieceTemplate {
    std::string Name;
    // Row-major from the top-left, as in the file.
    std::array<bool, 9> Cells{};
    int Price = 5;
    std::vector<engine::Vec3> SpawnPositions;  // local to the piece, y 0
    // Builds the piece object (Piece, its 3 × 3 holder, cells, spawn positions and "x2" mark).
    engine::PrefabRef Template;

    static std::shared_ptr<PieceTemplate> LoadAsset(engine::Assets& assets, const std::string& path,
                                                    std::string& error);
    static std::shared_ptr<PieceTemplate> FromJson(const std::string& file, const std::string& text,
                                                   std::string& error);
};

// "Pieces/DrawList.json": {"draws": [{"A": "PairH", "B": "Single"}, ...]} — the shop's draws in order,
// each naming the piece template ("Pieces/<name>", a bare name, not a path) for slot A (made a spawn
// piece) and slot B (made a clone piece). At least one entry, each with exactly A and B; every name must
// load, or the list is refused with the piece's own message.
struct DrawList {
    std::vector<DrawOrder> Draws;
    // The template names of each entry, for reports and notes.
    std::vector<std::pair<std::string, std::string>> Names;

    static std::shared_ptr<DrawList> LoadAsset(engine::Assets& assets, const std::string& path,
                                               std::string& error);
    // The same from text already read (`file` names it in messages); the pieces load from `assets`.
    static std::shared_ptr<DrawList> FromJson(engine::Assets& assets, const std::string& file,
                                              const std::string& text, std::string& error);
};

}  // namespace skerry
