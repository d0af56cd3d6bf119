// Checking that a map can be played: one start, one exit, one boss, whole islands, every island in reach.
#include "game/MapRules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "game/MapTemplate.h"

namespace skerry {

namespace {

constexpr int k_W = 6;
constexpr int k_H = 9;
constexpr std::array<engine::Vec2i, 4> k_Sides = {engine::Vec2i{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

bool Inside(engine::Vec2i c) {
    return c.X >= 0 && c.Y >= 0 && c.X < k_W && c.Y < k_H;
}
bool IsExit(TileContents c) {
    return c == TileContents::exit_l || c == TileContents::exit_r;
}

// Where each part of a drawn island lies from its top-left part, by sprite: "2x1" is _0 left of _1,
// "2x2" _0 _1 above _2 _3. A tile names its part by its sprite's suffix.
const std::map<std::string, std::map<std::string, engine::Vec2i>>& DrawnIslands() {
    static const std::map<std::string, std::map<std::string, engine::Vec2i>> parts = {
        {"2x1", {{"_0", {0, 0}}, {"_1", {1, 0}}}},
        {"2x2", {{"_0", {0, 0}}, {"_1", {1, 0}}, {"_2", {0, -1}}, {"_3", {1, -1}}}},
    };
    return parts;
}

// The top-left cell of the drawn island `t` is a part of, when its sprite names one.
std::optional<engine::Vec2i> DrawnOrigin(const MapTemplate::TileEntry& t) {
    auto shape = DrawnIslands().find(t.SpritePrefix);
    if (shape == DrawnIslands().end()) return std::nullopt;
    auto part = shape->second.find(t.SpriteSuffix);
    if (part == shape->second.end()) return std::nullopt;
    return t.Coordinates - part->second;
}

// Hidden tiles side by side, grouped as a reveal floods them: island number per cell, -1 for none.
std::array<int, k_W * k_H> Islands(const MapTemplate& map, std::vector<std::vector<engine::Vec2i>>& cells) {
    std::array<int, k_W * k_H> id;
    id.fill(-1);
    for (int y = 0; y < k_H; ++y)
        for (int x = 0; x < k_W; ++x) {
            if (map.At(x, y).Type != TileType::hidden || id[y * k_W + x] >= 0) continue;
            int n = static_cast<int>(cells.size());
            cells.emplace_back();
            std::vector<engine::Vec2i> todo = {{x, y}};
            id[y * k_W + x] = n;
            // Each cell joins once, so the walk ends within the 54 cells.
            while (!todo.empty()) {
                engine::Vec2i c = todo.back();
                todo.pop_back();
                cells[static_cast<size_t>(n)].push_back(c);
                for (engine::Vec2i d : k_Sides) {
                    engine::Vec2i o = c + d;
                    if (!Inside(o) || map.At(o.X, o.Y).Type != TileType::hidden || id[o.Y * k_W + o.X] >= 0)
                        continue;
                    id[o.Y * k_W + o.X] = n;
                    todo.push_back(o);
                }
            }
        }
    return id;
}

void CheckDrawnIslands(const MapTemplate& map, std::vector<MapProblem>& out) {
    for (const MapTemplate::TileEntry& t : map.Tiles) {
        std::optional<engine::Vec2i> origin = DrawnOrigin(t);
        // Land is drawn once, never revealed: a stray part of it is only a picture.
        if (!origin || t.Type != TileType::hidden) continue;
        for (const auto& [suffix, offset] : DrawnIslands().at(t.SpritePrefix)) {
            engine::Vec2i c = *origin + offset;
            if (c == t.Coordinates) continue;
            const MapTemplate::TileEntry* other = Inside(c) ? &map.At(c.X, c.Y) : nullptr;
            if (other && other->Type == t.Type && other->SpritePrefix == t.SpritePrefix &&
                other->SpriteSuffix == suffix)
                continue;
            out.push_back({t.Coordinates, std::string(t.SpritePrefix == "2x1" ? "a half" : "a part") +
                                              " of a " + t.SpritePrefix + " island without its other " +
                                              (t.SpritePrefix == "2x1" ? "half" : "parts") + ": its \"" +
                                              suffix + "\" belongs at " + CellName(c) +
                                              (Inside(c) ? "" : ", off the map")});
            break;
        }
    }
}

void CheckTouchingIslands(const MapTemplate& map, std::vector<MapProblem>& out) {
    for (const MapTemplate::TileEntry& t : map.Tiles) {
        if (t.Type != TileType::hidden) continue;
        for (engine::Vec2i d : {engine::Vec2i{1, 0}, engine::Vec2i{0, 1}}) {
            engine::Vec2i c = t.Coordinates + d;
            if (!Inside(c) || map.At(c.X, c.Y).Type != TileType::hidden) continue;
            std::optional<engine::Vec2i> a = DrawnOrigin(t), b = DrawnOrigin(map.At(c.X, c.Y));
            if (a && b && *a == *b && t.SpritePrefix == map.At(c.X, c.Y).SpritePrefix) continue;
            out.push_back(
                {t.Coordinates, "islands side by side: this one and the one at " + CellName(c) +
                                    " would be revealed and fought as one; leave sea between them"});
        }
    }
}

// Sea that a piece could ever cover grows from land (the start, covered sea and revealed islands; an
// exit island ends the game, so nothing is placed from it); an island is revealed once coverable sea
// touches it.
void CheckReach(const MapTemplate& map, const std::array<int, k_W * k_H>& island,
                const std::vector<std::vector<engine::Vec2i>>& cells, std::vector<MapProblem>& out) {
    std::array<bool, k_W * k_H> land{};
    std::vector<bool> revealed(cells.size(), false);
    for (const MapTemplate::TileEntry& t : map.Tiles)
        land[t.Coordinates.Y * k_W + t.Coordinates.X] = t.Type == TileType::land;
    auto exitIsland = [&](size_t n) {
        for (engine::Vec2i c : cells[n])
            if (IsExit(map.At(c.X, c.Y).Contents)) return true;
        return false;
    };
    // Each pass covers at least one more cell or stops: at most 54 passes.
    for (bool grew = true; grew;) {
        grew = false;
        for (int i = 0; i < k_W * k_H; ++i) {
            engine::Vec2i c{i % k_W, i / k_W};
            if (land[i] || map.At(c.X, c.Y).Type != TileType::empty) continue;
            for (engine::Vec2i d : k_Sides) {
                engine::Vec2i o = c + d;
                if (Inside(o) && land[o.Y * k_W + o.X]) {
                    land[i] = grew = true;
                    break;
                }
            }
            if (!land[i]) continue;
            for (engine::Vec2i d : k_Sides) {
                engine::Vec2i o = c + d;
                int n = Inside(o) ? island[o.Y * k_W + o.X] : -1;
                if (n < 0 || revealed[static_cast<size_t>(n)]) continue;
                revealed[static_cast<size_t>(n)] = true;
                if (exitIsland(static_cast<size_t>(n))) continue;
                for (engine::Vec2i t : cells[static_cast<size_t>(n)]) land[t.Y * k_W + t.X] = true;
            }
        }
    }
    for (size_t n = 0; n < cells.size(); ++n)
        if (!revealed[n])
            out.push_back(
                {cells[n].front(),
                 "an island no placement could ever reach: no sea beside it can be covered from the "
                 "start"});
}

}  // namespace

std::vector<std::vector<engine::Vec2i>> HiddenIslands(const MapTemplate& map) {
    std::vector<std::vector<engine::Vec2i>> cells;
    Islands(map, cells);
    for (auto& island : cells)
        std::sort(island.begin(), island.end(),
                  [](engine::Vec2i a, engine::Vec2i b) { return a.Y != b.Y ? a.Y < b.Y : a.X < b.X; });
    return cells;
}

std::string MapProblem::Where() const {
    return Cell ? "tile " + skerry::CellName(*Cell) : "rows";
}

std::vector<MapProblem> FindMapProblems(const MapTemplate& map) {
    std::vector<MapProblem> out;
    std::vector<std::vector<engine::Vec2i>> cells;
    std::array<int, k_W* k_H> island = Islands(map, cells);

    bool start = false;
    for (const MapTemplate::TileEntry& t : map.Tiles) start = start || t.Type == TileType::land;
    if (!start)
        out.push_back({std::nullopt, "no start island: a map needs land for the first piece to touch"});

    std::optional<int> exit;
    std::vector<int> secondExits;
    std::optional<engine::Vec2i> boss;
    for (const MapTemplate::TileEntry& t : map.Tiles) {
        if (IsExit(t.Contents)) {
            int n = island[t.Coordinates.Y * k_W + t.Coordinates.X];
            if (n < 0)
                out.push_back(
                    {t.Coordinates, "an exit on land or sea is never revealed: an exit is a hidden island"});
            else if (!exit)
                exit = n;
            else if (*exit != n && std::find(secondExits.begin(), secondExits.end(), n) == secondExits.end())
                secondExits.push_back(n),
                    out.push_back({t.Coordinates, "a second exit island (the first at " +
                                                      CellName(cells[static_cast<size_t>(*exit)].front()) +
                                                      "): a map has one"});
        }
        if (t.Contents == TileContents::boss) {
            if (boss)
                out.push_back(
                    {t.Coordinates, "a second boss (the first at " + CellName(*boss) + "): a map has one"});
            else
                boss = t.Coordinates;
        }
    }
    if (!exit) out.push_back({std::nullopt, "no exit: a map needs one island holding exit_l or exit_r"});
    if (!boss) out.push_back({std::nullopt, "no boss: a map needs exactly one tile holding the boss"});
    // The boss waits and fights where the map puts it (bossPosition), and must stand on its own island.
    engine::Vec2i stands{static_cast<int>(std::lround(map.BossPosition.x + 2.5f)),
                         static_cast<int>(std::lround(map.BossPosition.z + 2.8f))};
    if (boss) {
        int n = island[boss->Y * k_W + boss->X];
        if (!Inside(stands) || n < 0 || island[stands.Y * k_W + stands.X] != n)
            out.push_back(
                {*boss, "the boss would stand off its island: bossPosition lies at " + CellName(stands)});
    }
    CheckDrawnIslands(map, out);
    CheckTouchingIslands(map, out);
    CheckReach(map, island, cells, out);
    return out;
}

// GCC 12 misreads libstdc++'s inlined string copies here as overlapping (-Wrestrict false positive).
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
std::string CellName(engine::Vec2i c) {
    return "(" + std::to_string(c.X) + ", " + std::to_string(c.Y) + ")";
}
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace skerry
