// The game controller: starts a game on a map, owns the game's shared state and ends it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Prefab.h"
#include "engine/Ref.h"
#include "engine/Tasks.h"
#include "engine/render/Camera.h"
#include "engine/ui/Label.h"
#include "game/Agent.h"
#include "game/DrawOrder.h"
#include "game/GameContext.h"
#include "game/GameState.h"
#include "game/Map.h"
#include "game/Piece.h"
#include "game/PlayerInfo.h"
#include "game/ZoneEffect.h"
#include "ui/FightWidget.h"
#include "ui/GameOverPanel.h"

namespace engine {
class Settings;
}

namespace skerry_test {
struct GameStateSeam;
}

namespace skerry {

class GameManager : public engine::Component {
public:
    static constexpr Published<GameManager, &GamePart::Controller> s_Instance{};
    // The engine's main camera (the scene sets it as it builds its camera).
    static constexpr MainCameraRef s_MainCamera{};
    static constexpr RunValue<&RunPart::State> s_GameState{};
    static constexpr RunValue<&RunPart::Player> s_Player{};
    // Maps won in a row in this run: the run of islands ("Map/Run") says which map each count plays and
    // how much stronger. A victory's "Continue" adds one, a defeat's "Retry" starts again from 0.
    static constexpr RunValue<&RunPart::MapCount> s_MapCount{};
    // The map every game of this run plays as drawn, whatever the count; empty: the run's own.
    static constexpr RunValue<&RunPart::MapOverride> s_MapOverride{};
    // The settings key of the most maps won in a row, over every run.
    static constexpr const char* k_BestRunKey = "BEST_RUN";

    static constexpr float k_tabletOrtho = 5.0f;
    static constexpr float k_tabletY = 0.0f;
    static constexpr float k_BananaOrtho = 11.0f;
    static constexpr float k_BananaY = 4.8f;
    // The camera's framing of the whole map (ResetCamera): orthographic size and position.
    static constexpr float k_WholeMapOrtho = 7.0f;
    static constexpr engine::Vec3 k_WholeMapPosition{0, 10, 0};

    engine::Ref<skerry::FightWidget> FightWidget;
    engine::Ref<skerry::GameOverPanel> GameOverPanel;
    engine::Ref<engine::Label> CoinLabel;
    engine::Ref<engine::SceneObject> ShopTransform;
    engine::Ref<engine::SceneObject> ShopPieceAParent;
    engine::Ref<engine::Label> ShopPieceAPrice;
    engine::Ref<engine::SceneObject> ShopPieceBParent;
    engine::Ref<engine::Label> ShopPieceBPrice;
    engine::PrefabRef DontDestroyTemplate;
    engine::Ref<skerry::Map> Map;
    engine::PrefabRef ZoneEffectTemplate;
    // Live zones; every draw destroys them and empties the list.
    std::vector<engine::Ref<ZoneEffect>> ZoneEffectList;
    engine::TaskHandle _gameover;
    // The shop's draws in order (scene data).
    std::vector<DrawOrder> _draws;
    int32_t _drawIndex = 0;

    // Ends the game by loading the game scene again; the persistent object survives. The map count is
    // left as it is, so the next game plays the same map unless RecordResult ran first.
    void ExitGame();
    // Counts a decided game into the run: a win adds a map (and raises the stored best run), a loss
    // starts the run again from the first map. Call once per game, before ExitGame.
    static void RecordResult(bool win, engine::Settings& settings);
    // The path of the map this game loaded; empty when the scene came with its map.
    const std::string& LoadedMap() const { return _loadedMap; }
    // Waits 1 s of game time, then opens the game-over panel. The game's own flows use delayed calls.
    engine::Task GameoverTask(bool win);

    // ---- the rules of a game
    // The map's tiles, the troop watch and the dead-end watch report what happened through these, and
    // the controller decides what follows: it alone writes the state (s_GameState; its game start and
    // these) and opens the game-over panel. Every delay below counts real time and is dropped with the
    // controller (a new game is a new scene).

    // Whether a tile whose island was reached may act on what it holds, asked by the tile when it acts
    // (Tile::Reveal). Never once the game is decided; once an exit island has been reached, only the
    // exit: the squad is bound for the ship, and no fight, chest or close-up may call it away.
    bool MayAct(const Tile& tile) const;
    // A tile that acted brought enemies into play (its skulls, or the boss and its guards), for
    // placement `placement` (Tile::RevealedBy). 2 s later the fight begins: the state becomes Combat
    // and the banner plays, unless the game is decided by then; either way the shop offers the
    // placement's pair (DrawForPlacement). Report it once per tile, after its enemies are listed.
    void EnemiesFound(int32_t placement);
    // A reached chest has opened, for placement `placement`: the shop offers the placement's pair at
    // once, and the camera comes back to the whole map 2 s later.
    void ChestOpened(int32_t placement);
    // An exit island acted (`right`: exit_r, else exit_l): the squad heads for that exit, bound for the
    // ship, and the game is won: GameOver at once, the victory panel 5 s later. Ignored once the game is
    // decided, so a win after a loss never shows.
    void ExitReached(bool right);
    // The game is lost: GameOver at once; 1 s later GameOver is written again and the defeat panel
    // opens, saying `reason` (a string that lives for the run, or null: the best run). Reported by the
    // troop watch whenever no player troop is listed and by the dead-end watch with its reason; ignored
    // once the game is decided, so a loss reported twice, or every frame, opens one panel. Not to be
    // reported while the game sets up (Init): an empty squad then is no loss.
    void Lose(const char* reason);
    // No listed enemy is left, as the troop watch finds in its late frame: a fight going on (Combat)
    // ends at once, back to Explore, and the camera comes back to the whole map 2 s later. In any other
    // state it does nothing. Report it after Lose in the same frame, so that a frame that empties both
    // sides ends the game lost, not back in Explore.
    void EnemiesGone();

    // Back to the whole map: camera to (0, 10, 0) and size 7 over 0.3 s, troops to full size in 0.1 s.
    void ResetCamera();
    // Fits the overview to the screen's shape (nothing in the game calls it).
    void SetAspectRatio();
    // Adds `qty` coins (negative: takes them) to the purse at once, and counts the coin counter from the
    // number it shows to the new total over 0.5 s. Needs a purse (made at the game start).
    void AddSoftCoin(int qty);
    // Clears the shop (its waiting troops go back to the pool, its pieces and the listed zones are
    // destroyed, even with no draw list) and fills it with the next entry of the draw list, which
    // wraps around: slot A a spawn piece, slot B a clone
    // piece; then slides the shop in (z −5.5 over 0.3 s). With no draw list the shop stays empty.
    void Draw();
    // Slides the shop away (z −9 over 0.3 s).
    void CloseShop();
    // Counts a piece placed: the islands it reveals belong to this placement (Placements()).
    void CountPlacement() { ++_placements; }
    int32_t Placements() const { return _placements; }
    // The draw an island revealed by placement `placement` asks for when its fight starts or its chest
    // opens: the first such call of a placement draws, later ones (a second island of the same
    // placement) do nothing, and nothing draws once the game is decided.
    void DrawForPlacement(int32_t placement);
    // The five troops of a placed spawn piece run together and vanish; 0.5 s later one new listed troop
    // of the first one's kind stands at their centre and follows the squad. `agents` must not be empty.
    void ActivateAgents(const std::vector<Agent*>& agents);
    // Every listed player troop gets a twin at its side 0.2–0.4 s later, heading where it heads.
    void CloneAgents();
    // Calls `fn` `seconds` from now, as the engine's Delay does, as one of the waits the speed button
    // shortens (a revealed tile about to act).
    uint64_t Wait(const engine::Tracked* owner, float seconds, std::function<void()> fn);
    // True while the game makes the player wait for what a drop set going: a revealed tile about to
    // act, a fight about to start or going on, the camera away from the whole map until it comes back
    // after a close-up. Never once the game is over.
    bool Waiting() const;
    // True from a draw until a piece is placed or the shop is closed.
    bool ShopOpen() const { return _shopOpen; }
    // The piece waiting in slot A (`slotA`) or B, or null (none drawn, or placed and going).
    Piece* OfferedPiece(bool slotA) const;
    int32_t DrawIndex() const { return _drawIndex; }

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnDestroy() override;

private:
    // Every write of the game state goes through here, so the report sees each one. A test puts the
    // game into a state directly through skerry_test::GameStateSeam; the game itself has no such way.
    static void SetGameState(GameState state);
    friend struct skerry_test::GameStateSeam;
    // 2 s after EnemiesFound.
    void BeginFight(int32_t placement);
    // GameOver, and the victory panel 5 s later.
    void Win();
    // The one place the game-over panel is opened: a victory (`win`) or a defeat saying `reason`.
    void OpenGameOverPanel(bool win, const char* reason);
    // Moves a piece just put in its slot so that its cells, not its 3 x 3 frame, are centred there.
    static void CentreInSlot(Piece& piece);
    std::vector<uint64_t> _waits;  // delayed calls of Wait, pending or done
    void SetAsSpawn(Piece& p);
    void SetAsClone(Piece& p);
    void SlideShop(float z);
    engine::Task GameStart();
    engine::Task LoadMap();
    void Init();

    bool _shopOpen = false;
    std::string _loadedMap;
    int32_t _placements = 0;
    int32_t _drawnForPlacement = -1;
};

}  // namespace skerry
