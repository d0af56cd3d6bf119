// The watch for a game with no move left.
#include "managers/DeadEndWatch.h"

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "managers/GameManager.h"

namespace skerry {

namespace {

// Positions where the map has no tile are skipped.
int HiddenTiles(const Map& map) {
    int n = 0;
    for (int x = 0; x < Map::k_mapSizeX; ++x)
        for (int y = 0; y < Map::k_mapSizeY; ++y)
            if (const Tile* t = map.TileAt({x, y}); t && t->Type == TileType::hidden) ++n;
    return n;
}

}  // namespace

const char* DeadEndWatch::Reason() const {
    GameManager* gm = GameManager::s_Instance.Get();
    skerry::Map* map = gm ? gm->Map.Get() : nullptr;
    if (!gm || !map || !GameManager::s_Player || GameManager::s_GameState != GameState::Explore ||
        GameOverPanel::isOpen)
        return nullptr;
    if (!gm->ShopOpen()) {
        // The order matters: if no affordable piece could have reached an island, that is the
        // reason given, whatever the drop did.
        if (!_islandInReach) return k_NoIslandInReach;
        // Fewer hidden tiles than when the shop was last open means the drop revealed some: 5 then
        // and 4 now gives k_EmptyIslands, 5 and 5 gives k_NoIslandReached.
        return HiddenTiles(*map) < _hiddenTiles ? k_EmptyIslands : k_NoIslandReached;
    }
    bool fits = false;
    for (bool slotA : {true, false}) {
        const Piece* piece = gm->OfferedPiece(slotA);
        if (!piece || !map->FitsAnywhere(*piece)) continue;
        // Remembers a piece that fits but costs too much, which separates a short purse from a
        // full map once both slots have been tried.
        fits = true;
        if (GameManager::s_Player->SoftCoins >= piece->Price) return nullptr;
    }
    return fits ? k_NotEnoughCoins : k_NoRoom;
}

void DeadEndWatch::OnFrame() {
    GameManager* gm = GameManager::s_Instance.Get();
    const skerry::Map* map = gm ? gm->Map.Get() : nullptr;
    // Refreshed before Reason() is asked, and left frozen once the shop closes, so the values
    // describe the map and purse just before the drop.
    if (map && gm->ShopOpen() && GameManager::s_Player) {
        _islandInReach = false;
        for (bool slotA : {true, false}) {
            const Piece* piece = gm->OfferedPiece(slotA);
            // The flag is tested first to spare a second search of the map once one piece has been
            // found to reach an island.
            if (!_islandInReach && piece && GameManager::s_Player->SoftCoins >= piece->Price)
                _islandInReach = map->RevealsAnywhere(*piece);
        }
        _hiddenTiles = HiddenTiles(*map);
    }
    const char* reason = Reason();
    if (!reason) {
        // A single frame with a move left restarts the wait; a change from one reason to another
        // does not.
        _stillFor = 0;
        return;
    }
    engine::Engine& e = GetEngine();
    _stillFor += e.GetTime().DeltaTime();
    if (_stillFor < k_Seconds) return;
    // Should the game stay stuck after the report, the next one comes only after another full
    // wait.
    _stillFor = 0;
    e.GetReport().LogEvent("deadEnd", {{"reason", reason}});
    // Lost as a lost squad is, with the reason on the panel (a reason is only given with a controller).
    gm->Lose(reason);
}

}  // namespace skerry
