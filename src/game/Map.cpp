// Map grid, coordinates and start-up.
#include "game/Map.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "game/Piece.h"
#include "managers/AgentManager.h"
#include "managers/GameManager.h"

namespace skerry {

void Map::CollectTiles(bool setUp) {
    for (auto& column : Tiles)
        for (auto& cell : column) cell.Reset();
    // Active tiles only, depth-first in scene order; a later tile on the same cell wins.
    for (Tile* tile : Object().GetComponentsInChildren<Tile>()) {
        engine::Vec2i c = tile->Coordinates;
        if (setUp) tile->Setup(c.X, c.Y, tile->Type, tile->Contents);
        if (IsInsideMap(c)) Tiles[static_cast<size_t>(c.X)][static_cast<size_t>(c.Y)] = tile;
    }
}

void Map::Init(std::function<void()> onComplete) {
    CollectTiles(false);
    RefreshMap();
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
    if (engine::NavMeshSurface* surface = NavSurface.Get()) surface->BuildNavMesh();
}

bool Map::IsInsideMap(engine::Vec2i coords) const {
    return coords.X >= 0 && coords.Y >= 0 && coords.X < static_cast<int>(Tiles.size()) &&
           coords.Y < static_cast<int>(Tiles[0].size());
}

engine::Vec2i Map::WorldToTileCoords(engine::Vec3 worldPos) const {
    engine::Vec3 p = Object().Position();
    float width = static_cast<float>(Tiles.size());
    float height = static_cast<float>(Tiles[0].size());
    float originX = p.x - width * 0.5f + 0.5f;
    float originZ = p.z - height * 0.5f + 0.5f - k_mapOffsetZ;
    auto index = [](float world, float origin) {
        float d = world - origin;
        float biased = d >= 0 ? world + k_padding - origin : world - k_padding - origin;
        return static_cast<int>(std::floor(biased));
    };
    return {index(worldPos.x, originX), index(worldPos.z, originZ)};
}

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

bool Map::CanAddPiece(engine::Vec2i coords, const Piece& piece) {
    ClearGhosts();
    _ghostFits = false;
    std::vector<Tile*> cells = piece.Cells();
    if (cells.empty()) return false;
    for (const Tile* t : cells) {
        Tile* mt = TileAt({coords.X + t->Coordinates.X, coords.Y + t->Coordinates.Y});
        if (!mt) return false;
        checkedTiles.emplace_back(mt);
        mt->ShapeBackLike(*t);
    }
    _ghostFits = Fits(coords, cells);
    for (auto& ref : checkedTiles)
        if (Tile* t = ref.Get())
            if (engine::SpriteRenderer* back = t->BackRenderer.Get()) {
                back->SetEnabled(true);
                back->Color = {_ghostFits ? 0.0f : 1.0f, 0, 0, 0.4f};
            }
    return _ghostFits;
}

bool Map::AddPiece(engine::Vec2i coords, const Piece& piece) {
    ClearGhosts();
    if (!CanAddPiece(coords, piece)) return false;
    AgentManager* agents = AgentManager::s_Instance.Get();
    if (GameManager* gm = GameManager::s_Instance.Get()) gm->CountPlacement();
    for (Tile* t : piece.Cells()) {
        engine::Vec2i m{coords.X + t->Coordinates.X, coords.Y + t->Coordinates.Y};
        Tile* mt = TileAt(m);
        t->Object().SetPosition(mt->Object().Position());
        mt->SpriteNamePrefix = t->SpriteNamePrefix;
        mt->SpriteNameSuffix = t->SpriteNameSuffix;
        mt->Setup(m.X, m.Y, TileType::land, TileContents::empty);
        mt->Animate(piece.IsClone());
        if (agents) agents->SetDestination(mt->Object().Position(), false);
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
    for (const auto& column : Tiles)
        for (const auto& ref : column)
            if (const Tile* t = ref.Get())
                if (t->Type == TileType::land &&
                    (t->Contents == TileContents::exit_l || t->Contents == TileContents::exit_r))
                    return true;
    return false;
}

void Map::RevealNearby(int x, int y) {
    engine::Engine& e = GetEngine();
    const GameManager* gm = GameManager::s_Instance.Get();
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            if (std::abs(dx) + std::abs(dy) != 1) continue;
            Tile* t = TileAt({x + dx, y + dy});
            if (!t || t->Type != TileType::hidden) continue;
            t->Type = TileType::land;
            t->RevealedBy = gm ? gm->Placements() : 0;
            e.GetReport().LogEvent("reveal",
                                   {{"x", x + dx}, {"y", y + dy}, {"contents", ToString(t->Contents)}});
            e.Delay(t, 2.5f, [t] { t->Reveal(); });
            RevealNearby(x + dx, y + dy);
            if (skerry::Ship* ship = Ship.Get()) {
                if (t->Contents == TileContents::exit_l) ship->SetExit(false);
                if (t->Contents == TileContents::exit_r) ship->SetExit(true);
            }
            // Only the first hidden neighbour of each column offset is taken: below beats above.
            break;
        }
    }
}

}  // namespace skerry
