// The watch for a game with no move left.
#include "managers/DeadEndWatch.h"

#include "engine/Engine.h"
#include "managers/GameManager.h"

namespace skerry {

// Ends a game as a defeat once it has had no move left for k_Seconds without a break. Reason
// judges shop, purse and map afresh on each call. OnFrame adds up the time while it gives a reason
// and starts from zero when it gives none.
const char* DeadEndWatch::Reason() {
    GameManager* gm = GameManager::s_Instance.Get();
    skerry::Map* map = gm ? gm->Map.Get() : nullptr;
    if (!gm || !map || !GameManager::s_Player || GameManager::s_GameState != GameState::Explore ||
        GameOverPanel::isOpen)
        return nullptr;
    if (!gm->ShopOpen()) return "No land left to buy";
    bool affordable = false;
    // One piece that is both affordable and fits is enough. With 10 coins and prices of 8 and 20,
    // only the first is tried on the map.
    for (bool slotA : {true, false}) {
        const Piece* piece = gm->OfferedPiece(slotA);
        if (!piece || GameManager::s_Player->SoftCoins < piece->Price) continue;
        affordable = true;
        if (map->FitsAnywhere(*piece)) return nullptr;
    }
    return affordable ? "No room for the pieces" : "Not enough coins";
}

void DeadEndWatch::OnFrame() {
    const char* reason = Reason();
    if (!reason) {
        _stillFor = 0;
        return;
    }
    engine::Engine& e = GetEngine();
    _stillFor += e.GetTime().DeltaTime();
    if (_stillFor < k_Seconds) return;
    _stillFor = 0;
    e.GetReport().LogEvent("deadEnd", {{"reason", reason}});
    // The way a lost squad ends the game: at once, and the panel a second later.
    GameManager::SetGameState(GameState::GameOver);
    // The captured pointer stays valid for the delay because Reason returns string literals.
    e.Delay(this, 1.0f, [reason] {
        GameManager::SetGameState(GameState::GameOver);
        if (GameManager* gm = GameManager::s_Instance.Get())
            if (GameOverPanel* panel = gm->GameOverPanel.Get()) panel->Open(false, reason);
    });
}

}  // namespace skerry
