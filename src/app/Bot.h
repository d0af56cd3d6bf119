// The autoplay bot: looks at the game as a player sees it and answers with what a player would do next.
#pragma once

#include <array>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/CommandLine.h"
#include "app/Script.h"
#include "engine/Math.h"
#include "game/AgentData.h"
#include "game/TileType.h"

namespace engine {
class Engine;
}  // namespace engine

namespace skerry_app {

// What a player can see of the board: sea, land and the islands not yet reached with their markers,
// the squad, the enemies on the map and the shop's offers. Never a tile's hidden contents.
struct BotView {
    static constexpr int k_Columns = 6;
    static constexpr int k_Rows = 9;
    struct Cell {
        skerry::TileType Type = skerry::TileType::empty;
        int Skulls = 0;      // skull markers shown
        bool Chest = false;  // chest marker shown
        bool Boss = false;   // the boss stands here
    };
    struct Offer {
        std::string Slot;  // "A" (spawn piece) or "B" (clone piece, "x2")
        int Price = 0;
        std::vector<engine::Vec2i> Cells;  // offsets from the centre cell
    };
    std::array<std::array<Cell, k_Rows>, k_Columns> Cells;  // [x][y]
    std::vector<skerry::AgentType> Squad;
    std::vector<skerry::AgentType> Enemies;
    engine::Vec2i Start;  // the tile where the squad gathers when the game starts
    int Coins = 0;
    std::vector<Offer> Offers;

    Cell& At(engine::Vec2i c) { return Cells[static_cast<size_t>(c.X)][static_cast<size_t>(c.Y)]; }
    const Cell& At(engine::Vec2i c) const {
        return Cells[static_cast<size_t>(c.X)][static_cast<size_t>(c.Y)];
    }
    static bool Inside(engine::Vec2i c) { return c.X >= 0 && c.X < k_Columns && c.Y >= 0 && c.Y < k_Rows; }
};

// One placement the bot considered, with its score and what it expects from it.
struct BotChoice {
    // The score is the sum of these parts, kept apart so a report can say what a move was worth.
    struct Parts {
        double Land = 0;     // hidden tiles the placement turns to land
        double Troops = 0;   // troops the piece brings
        double Chest = 0;    // troops a chest levels, and more while the boss is still to come
        double Fight = 0;    // the enemies beaten, or the cost of a fight the squad is not ready for
        double Exit = 0;     // an island with no marker: the likely exit
        double DeadEnd = 0;  // the cost of closing the shop for good
        double Sum() const { return Land + Troops + Chest + Fight + Exit + DeadEnd; }
    };
    std::string Slot;
    engine::Vec2i Tile;  // where the piece's centre cell goes
    double Score = 0;
    Parts ScoreParts;
    std::vector<engine::Vec2i> Reveals;  // hidden tiles the placement turns to land, in reveal order
    bool DeadEnd = false;                // brings no new draw and no exit: the shop would stay closed
    int Enemies = 0;                     // enemies its reveal brings out
    int ExitDistance = 0;   // steps from its centre cell to the nearest island with no marker (0: none)
    int StartDistance = 0;  // steps from its centre cell to the start of the map
};

// What settled the bot's choice: how many moves shared the best score and which of the criteria below
// set the best apart from the runner-up.
struct BotDecision {
    BotChoice Best;
    std::vector<BotChoice> RunnersUp;  // the next best moves in rank order, at most k_RunnersUp
    int Tied = 1;                      // moves on the best score, the best one included
    // "only move", "score", "enemies", "exit", "start", "index" or "slot": the first criterion on
    // which the best and the runner-up differ.
    std::string DecidedBy;
    static constexpr size_t k_RunnersUp = 3;
};

// Every placement of every affordable offer that fits, scored; in a fixed order (offer, row, column).
std::vector<BotChoice> ScorePlacements(const BotView& view);
// `choices` best first. Moves on the same score are ranked by, in turn: fewer enemies revealed (of two
// moves worth the same, the one that risks less), nearer an island with no marker (the land grows
// towards the likely exit), nearer the start (the squad walks less and its land stays in one piece),
// the lower tile index (row × 6 + column), slot A before B. No dice: one view always gives one order,
// so a tie never decides a game by chance.
std::vector<BotChoice> RankPlacements(std::vector<BotChoice> choices);
// The best of `choices` by RankPlacements, with its runners-up; nothing when `choices` is empty.
std::optional<BotDecision> Decide(const std::vector<BotChoice>& choices);
// The best of `ScorePlacements`; nothing when no offer fits or is affordable.
std::optional<BotChoice> ChoosePlacement(const BotView& view);

// Plays through the same actions a script uses. Call `Next` between two frames; it reads the game's own
// objects (controller, map, tiles' visible state, shop, troops) and decides.
class Bot {
public:
    // `pace.ThinkSeconds`: how long the bot waits, once it could act, before it does (real time), so a
    // person watching the window can follow; `pace.DragFrames`: the frames each placement's drag takes.
    Bot(engine::Engine& engine, BotPace pace);

    // The action to take now ("place" or "press" with a script's payload), or nothing. `inputBusy`:
    // earlier pointer events are still being fed, or a person holds the pointer; the bot then waits and
    // starts its think time again once the pointer is free. So it does while the game is paused.
    std::optional<ScriptAction> Next(bool inputBusy);

    // The view of the game as it stands (empty when no game scene is running).
    static std::optional<BotView> Look();

private:
    // The panel's button, once the panel is open and has faded in.
    std::optional<ScriptAction> NextPress();
    // Every placement open now (shop slid in, camera at rest with the map and the pieces in view),
    // less those the map refused before.
    std::vector<BotChoice> Placements();
    // Notes the decision in the report (a "bot" event) and makes its best move a "place" action.
    ScriptAction Place(const BotDecision& decision, size_t options);

    engine::Engine& _engine;
    BotPace _pace;
    double _readySince = -1;  // real time from which the bot could act without a break
    // Placements dropped in vain on the piece now in the slot (its object id, slot and tile): a drop the
    // map refused is not tried again, so a wrong guess never loops.
    std::set<std::pair<int, std::pair<std::string, std::pair<int, int>>>> _refused;
    int _lastPieceId = -1;
    std::array<float, 4> _lastCamera{};
    std::string _lastSlot;
    engine::Vec2i _lastTile;
    int _actions = 0;
};

}  // namespace skerry_app
