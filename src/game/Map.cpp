// Map grid, coordinates and start-up.
#include "game/Map.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "game/Piece.h"
#include "managers/AgentManager.h"
#include "managers/GameManager.h"
#include "managers/SoundManager.h"

namespace skerry {

// Empties the grid and refills it from the active tiles, so a tile that was switched off leaves
// its cell empty. With `setUp` each tile is also set up again from its own coordinates, type and
// contents.
void Map::CollectTiles(bool setUp) {
    for (auto& column : Tiles)
        for (auto& cell : column) cell.Reset();
    // Active tiles only, depth-first in scene order; a later tile on the same cell wins.
    for (Tile* tile : Object().GetComponentsInChildren<Tile>()) {
        engine::Vec2i c = tile->Coordinates;
        if (setUp) tile->Setup(c.X, c.Y, tile->Type, tile->Contents);
        // A tile with coordinates outside the grid is still set up above but gets no cell, since
        // indexing the arrays with them would be out of bounds.
        if (IsInsideMap(c)) Tiles[static_cast<size_t>(c.X)][static_cast<size_t>(c.Y)] = tile;
    }
    // Runs after the loop because it compares neighbouring cells and needs the whole grid filled.
    if (setUp) MarkExits();
}

// Only switches markers off. For hidden exit_l tiles at x 0, 1 and 2 of one row, tiles 2 and 1
// each see a hidden exit_l to their left and lose their marker; tile 0 looks at x -1, gets null
// and keeps its own.
void Map::MarkExits() {
    for (int x = 0; x < k_mapSizeX; ++x)
        for (int y = 0; y < k_mapSizeY; ++y) {
            Tile* t = TileAt({x, y});
            engine::SceneObject* marker = t ? t->ExitMarker.Get() : nullptr;
            if (!marker || !marker->ActiveSelf()) continue;
            const Tile* further = TileAt({x + (t->Contents == TileContents::exit_l ? -1 : 1), y});
            if (further && further->Type == TileType::hidden && further->Contents == t->Contents)
                marker->SetActive(false);
        }
}

void Map::Init(std::function<void()> onComplete) {
    CollectTiles(false);
    RefreshMap();
    // The type is written skerry::Ship because the member Ship hides its name inside the class.
    // With no ship set, `onComplete` is not called. The lambdas hold it by copy, as they run after
    // Init has returned.
    if (skerry::Ship* ship = Ship.Get()) {
        ship->Init(SpawnPosition, StartPosition, [this, onComplete] {
            GetEngine().Delay(this, 1.0f, [onComplete] {
                if (onComplete) onComplete();
            });
        });
    }
}

void Map::RefreshMap() {
    CollectTiles(true);
    // Built last, once the tiles have been set up for the current state of the map.
    if (engine::NavMeshSurface* surface = NavSurface.Get()) surface->BuildNavMesh();
}

bool Map::IsInsideMap(engine::Vec2i coords) const {
    // The sizes are cast to int so that negative coordinates are not turned into large unsigned
    // numbers by the comparison.
    return coords.X >= 0 && coords.Y >= 0 && coords.X < static_cast<int>(Tiles.size()) &&
           coords.Y < static_cast<int>(Tiles[0].size());
}

engine::Vec2i Map::WorldToTileCoords(engine::Vec3 worldPos) const {
    engine::Vec3 p = Object().Position();
    float width = static_cast<float>(Tiles.size());
    float height = static_cast<float>(Tiles[0].size());
    float originX = p.x - width * 0.5f + 0.5f;
    float originZ = p.z - height * 0.5f + 0.5f - k_mapOffsetZ;
    // The padding pushes the offset away from the origin before rounding down: an offset of 2.9
    // becomes 3.15 and gives 3, while -0.1 becomes -0.35 and gives -1. A plain cast would turn the
    // latter into 0, a cell inside the map.
    auto index = [](float world, float origin) {
        float d = world - origin;
        float biased = d >= 0 ? world + k_padding - origin : world - k_padding - origin;
        return static_cast<int>(std::floor(biased));
    };
    return {index(worldPos.x, originX), index(worldPos.z, originZ)};
}

// Null means either outside the grid or a cell with no tile, so callers can probe neighbours
// without a bounds test of their own.
Tile* Map::TileAt(engine::Vec2i coords) const {
    if (!IsInsideMap(coords)) return nullptr;
    return Tiles[static_cast<size_t>(coords.X)][static_cast<size_t>(coords.Y)].Get();
}

// ---- placement

bool Map::Fits(engine::Vec2i coords, const std::vector<Tile*>& cells) const {
    if (cells.empty()) return false;
    bool touches = false;
    for (const Tile* t : cells) {
        engine::Vec2i m{coords.X + t->Coordinates.X, coords.Y + t->Coordinates.Y};
        const Tile* mt = TileAt(m);
        if (!mt || mt->Type != TileType::empty) return false;
        const engine::Vec2i around[] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};
        for (engine::Vec2i d : around) {
            const Tile* n = TileAt({m.X + d.X, m.Y + d.Y});
            // One touching cell is enough, but the loop goes on because every remaining cell must
            // still prove to be sea. Neighbours are read from the map, where the piece's own cells
            // are still sea and so cannot count as land.
            touches = touches || (n && n->Type == TileType::land && n->Contents != TileContents::exit_r &&
                                  n->Contents != TileContents::exit_l);
        }
    }
    return touches;
}

bool Map::FitsAnywhere(const Piece& piece) const {
    // Asked every frame while the game waits on the player: the cells are listed once.
    const std::vector<Tile*> cells = piece.Cells();
    // A piece's centre may lie one cell outside the map when its frame's edge row or column is empty.
    for (int x = -1; x <= k_mapSizeX; ++x)
        for (int y = -1; y <= k_mapSizeY; ++y)
            if (Fits({x, y}, cells)) return true;
    return false;
}

// Starts by dropping the previous ghost and its results, so an early return leaves GhostFits false
// and GhostReveals 0. The backs are shaped in the first pass and coloured in the last, because the
// colour depends on the whole piece.
bool Map::CanAddPiece(engine::Vec2i coords, const Piece& piece) {
    ClearGhosts();
    _ghostFits = false;
    _ghostReveals = 0;
    std::vector<Tile*> cells = piece.Cells();
    if (cells.empty()) return false;
    for (const Tile* t : cells) {
        Tile* mt = TileAt({coords.X + t->Coordinates.X, coords.Y + t->Coordinates.Y});
        if (!mt) return false;
        checkedTiles.emplace_back(mt);
        mt->ShapeBackLike(*t);
    }
    _ghostFits = Fits(coords, cells);
    // Preview indexes the grid without bounds tests, so it runs only for a drop that fits.
    _ghostReveals = _ghostFits ? Preview(coords, cells, Types()).Islands : 0;
    const engine::Rgba look = !_ghostFits         ? k_GhostNoFit
                              : _ghostReveals > 0 ? k_GhostFits
                                                  : k_GhostRevealsNothing;
    for (auto& ref : checkedTiles)
        if (Tile* t = ref.Get())
            if (engine::SpriteRenderer* back = t->BackRenderer.Get()) {
                back->SetEnabled(true);
                back->Color = look;
            }
    return _ghostFits;
}

bool Map::AddPiece(engine::Vec2i coords, const Piece& piece) {
    ClearGhosts();
    if (!CanAddPiece(coords, piece)) return false;
    AgentManager* agents = AgentManager::s_Instance.Get();
    // Counted before the cells are laid, because RevealNearby stamps the tiles it reveals with the
    // current placement number.
    if (GameManager* gm = GameManager::s_Instance.Get()) gm->CountPlacement();
    for (Tile* t : piece.Cells()) {
        engine::Vec2i m{coords.X + t->Coordinates.X, coords.Y + t->Coordinates.Y};
        // Not null here: CanAddPiece has just found a sea tile under each cell.
        Tile* mt = TileAt(m);
        t->Object().SetPosition(mt->Object().Position());
        mt->SpriteNamePrefix = t->SpriteNamePrefix;
        mt->SpriteNameSuffix = t->SpriteNameSuffix;
        mt->Setup(m.X, m.Y, TileType::land, TileContents::empty);
        mt->Animate(piece.IsClone());
        if (agents) agents->SetDestination(mt->Object().Position(), false);
        // Each call reads the tile types afresh, so a tile revealed from an earlier cell is land
        // by now and is not revealed twice.
        RevealNearby(m.X, m.Y);
    }
    return true;
}

void Map::ClearGhosts() {
    for (auto& ref : checkedTiles)
        if (Tile* t = ref.Get())
            if (engine::SpriteRenderer* back = t->BackRenderer.Get()) back->SetEnabled(false);
    checkedTiles.clear();
}

// Takes the middle of the bounding box, not the average: tiles at x 0, 0 and 1 give 0.5. If no
// cell has a map tile, the start values cancel out and the result is (0, 0, -1).
engine::Vec3 Map::GetPieceCentralPoint(engine::Vec2i coords, const Piece& piece) const {
    engine::Vec3 lo{9999, 9999, 9999};
    engine::Vec3 hi{-9999, -9999, -9999};
    for (const Tile* t : piece.Cells()) {
        const Tile* mt = TileAt({coords.X + t->Coordinates.X, coords.Y + t->Coordinates.Y});
        if (!mt) continue;
        engine::Vec3 p = mt->Object().Position();
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    return {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2 - 1};
}

// ---- reveal

bool Map::ExitRevealed() const {
    // A reveal turns the type to land at once, so this is already true while the exit tile still
    // waits to act.
    for (const auto& column : Tiles)
        for (const auto& ref : column)
            if (const Tile* t = ref.Get())
                if (t->Type == TileType::land &&
                    (t->Contents == TileContents::exit_l || t->Contents == TileContents::exit_r))
                    return true;
    return false;
}

Map::TypeGrid Map::Types() const {
    TypeGrid types{};
    for (int x = 0; x < k_mapSizeX; ++x)
        for (int y = 0; y < k_mapSizeY; ++y) {
            const Tile* t = TileAt({x, y});
            types[static_cast<size_t>(x)][static_cast<size_t>(y)] = t ? t->Type : TileType::empty;
        }
    return types;
}

// Looks left, then below or above, then right, and does not change `from` itself. A tile becomes
// land before the flood goes on from it, so no tile is entered twice and the recursion ends.
// `reached` runs on the way out and `left` on the way back, deepest tile first.
void Map::Flood(TypeGrid& types, engine::Vec2i from, const Visit& reached, const Visit& left) {
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            if (std::abs(dx) + std::abs(dy) != 1) continue;
            engine::Vec2i n{from.X + dx, from.Y + dy};
            if (n.X < 0 || n.Y < 0 || n.X >= k_mapSizeX || n.Y >= k_mapSizeY) continue;
            TileType& type = types[static_cast<size_t>(n.X)][static_cast<size_t>(n.Y)];
            if (type != TileType::hidden) continue;
            type = TileType::land;
            // Either callback may be empty, as Preview passes no `left`, and calling an empty
            // std::function throws.
            if (reached) reached(n);
            Flood(types, n, reached, left);
            if (left) left(n);
            // Only the first hidden neighbour of each column offset is taken: below beats above.
            break;
        }
    }
}

Map::RevealPreview Map::Preview(engine::Vec2i coords, const std::vector<Tile*>& cells,
                                const TypeGrid& before) {
    RevealPreview out;
    TypeGrid types = before;
    // Cell by cell, as AddPiece lays the land and reveals round each new tile.
    for (const Tile* t : cells) {
        engine::Vec2i m = coords + t->Coordinates;
        types[static_cast<size_t>(m.X)][static_cast<size_t>(m.Y)] = TileType::land;
        Flood(
            types, m, [&out](engine::Vec2i n) { out.Tiles.push_back(n); }, nullptr);
    }
    // The islands are those of the map before the drop: a flood may leave part of one hidden.
    std::array<std::array<bool, k_mapSizeY>, k_mapSizeX> counted{};
    auto at = [](auto& grid, engine::Vec2i c) -> auto& {
        return grid[static_cast<size_t>(c.X)][static_cast<size_t>(c.Y)];
    };
    // Tiles of an island already counted are skipped: three reached tiles in one group and one in
    // another give Islands 2. The search takes all four neighbours, unlike Flood, so it covers the
    // whole group.
    for (engine::Vec2i start : out.Tiles) {
        if (at(counted, start)) continue;
        ++out.Islands;
        std::vector<engine::Vec2i> open{start};
        at(counted, start) = true;
        while (!open.empty()) {
            engine::Vec2i c = open.back();
            open.pop_back();
            const engine::Vec2i around[] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};
            for (engine::Vec2i d : around) {
                engine::Vec2i n = c + d;
                if (n.X < 0 || n.Y < 0 || n.X >= k_mapSizeX || n.Y >= k_mapSizeY) continue;
                if (at(before, n) != TileType::hidden || at(counted, n)) continue;
                // Marked when pushed, not when popped, so a cell with two open neighbours is
                // listed once.
                at(counted, n) = true;
                open.push_back(n);
            }
        }
    }
    return out;
}

Map::RevealPreview Map::PreviewReveal(engine::Vec2i coords, const Piece& piece) const {
    const std::vector<Tile*> cells = piece.Cells();
    if (!Fits(coords, cells)) return {};
    return Preview(coords, cells, Types());
}

bool Map::RevealsAnywhere(const Piece& piece) const {
    // Asked every frame while the shop is open: the cells and the kinds are read once.
    const std::vector<Tile*> cells = piece.Cells();
    const TypeGrid before = Types();
    for (int x = -1; x <= k_mapSizeX; ++x)
        for (int y = -1; y <= k_mapSizeY; ++y)
            if (Fits({x, y}, cells) && Preview({x, y}, cells, before).Islands > 0) return true;
    return false;
}

// Floods a copy of the types and carries each step over to the real tiles through the callbacks.
// The tile under a reached cell cannot be null, because Types reads a cell with no tile as sea and
// the flood enters hidden cells only.
void Map::RevealNearby(int x, int y) {
    engine::Engine& e = GetEngine();
    const GameManager* gm = GameManager::s_Instance.Get();
    TypeGrid types = Types();
    Flood(
        types, {x, y},
        [this, &e, gm](engine::Vec2i n) {
            Tile* t = TileAt(n);
            // Changed now, not with the delayed Reveal, so placement tests and later floods see
            // land during the wait.
            t->Type = TileType::land;
            t->RevealedBy = gm ? gm->Placements() : 0;
            e.GetReport().LogEvent("reveal", {{"x", n.X}, {"y", n.Y}, {"contents", ToString(t->Contents)}});
            // Once for the whole island: the manager plays a name once a frame.
            if (SoundManager* sound = SoundManager::s_Instance.Get()) sound->Play("Reveal", 0.6f, 1);
            // Holds only the tile pointer, by value, because it runs long after this call and its
            // locals are gone.
            auto act = [t] { t->Reveal(); };
            // A wait the speed button shortens.
            if (GameManager* waits = GameManager::s_Instance.Get())
                waits->Wait(t, 2.5f, act);
            else
                e.Delay(t, 2.5f, act);
        },
        [this](engine::Vec2i n) {
            const Tile* t = TileAt(n);
            if (skerry::Ship* ship = Ship.Get()) {
                if (t->Contents == TileContents::exit_l) ship->SetExit(false);
                if (t->Contents == TileContents::exit_r) ship->SetExit(true);
            }
        });
}

}  // namespace skerry
