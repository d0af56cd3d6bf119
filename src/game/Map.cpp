// Map grid, coordinates and start-up.
#include "game/Map.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/SceneObject.h"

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
            engine::Engine::Current()->Delay(this, 1.0f, [onComplete] {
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

}  // namespace skerry
