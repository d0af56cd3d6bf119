// The autoplay bot's view of the game, its scoring of placements and its timing.
#include "app/Bot.h"

#include <algorithm>
#include <cmath>

#include "app/ScreenTargets.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "game/GameScenes.h"
#include "game/Piece.h"
#include "managers/AgentManager.h"
#include "managers/GameManager.h"
#include "util/PauseStatus.h"

namespace skerry_app {

using skerry::AgentType;
using skerry::TileType;

namespace {

// The score's weights. A placement is worth its new land, the coins of the fights it starts when the
// squad is strong enough (a heavy penalty when it is not), the troops its piece brings, a chest (more
// while the boss is still to come) and, above all, a likely exit. One that brings no new draw and no
// exit closes the shop for good, so it comes last.
constexpr double k_PerRevealedTile = 1;
constexpr double k_PerTroopGained = 1;
constexpr double k_PerEnemyBeaten = 2;
constexpr double k_FightLost = 60;
constexpr double k_PerTroopLevelled = 2;
constexpr double k_ChestBeforeBoss = 10;
constexpr double k_Exit = 100;
constexpr double k_DeadEnd = -1000;
// The squad takes a fight when its power is at least this many times the enemies'.
constexpr double k_SafeRatio = 1.5;
// Scores are compared in millionths, so sums that differ only by rounding count as a tie.
constexpr double k_ScoreUnit = 1e-6;

// The shop is slid in at this z; the bot waits until it is there, as a player waits for it to settle.
constexpr float k_ShopOpenZ = -5.5f;

// What the skulls of an enemies island turn into, by skull number; a boss island holds the boss and
// two guards, three melee to two ranged on average.
const AgentType k_SkullEnemies[] = {AgentType::EnemyMelee1, AgentType::EnemyMelee1, AgentType::EnemyMelee1,
                                    AgentType::EnemyRange1, AgentType::EnemyRange1};
const AgentType k_BossParty[] = {AgentType::EnemyBoss, AgentType::EnemyMelee1, AgentType::EnemyRange1};

// A group's fighting power: its total health times its total damage per second (both sides of a fight
// wear each other down at once, so the two multiply).
double Power(const std::vector<AgentType>& troops) {
    double health = 0;
    double damage = 0;
    for (AgentType t : troops)
        if (const skerry::AgentData* d = skerry::AgentData::Find(t)) {
            health += d->TotalHealth;
            damage += d->AttackCooldown > 0 ? d->Attack / d->AttackCooldown : d->Attack;
        }
    return health * damage;
}

// A chest raises every first-level troop to the next kind.
int LevelUp(std::vector<AgentType>& squad) {
    int levelled = 0;
    for (AgentType& t : squad) {
        const skerry::AgentData* d = skerry::AgentData::Find(t);
        const skerry::AgentData* next =
            skerry::AgentData::Find(static_cast<AgentType>(static_cast<int>(t) + 1));
        if (d && d->Level == 0 && next) {
            t = next->Type;
            ++levelled;
        }
    }
    return levelled;
}

using Types = std::array<std::array<TileType, BotView::k_Rows>, BotView::k_Columns>;

// The map's own flood, on what the player sees: from (x, y), left, below, above, right; a hidden
// neighbour turns to land and the flood goes on from it before the next; once the tile below has been
// taken the one above is not looked at from here.
void Flood(Types& types, engine::Vec2i at, std::vector<engine::Vec2i>& out) {
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            if (std::abs(dx) + std::abs(dy) != 1) continue;
            engine::Vec2i n{at.X + dx, at.Y + dy};
            if (!BotView::Inside(n) || types[n.X][n.Y] != TileType::hidden) continue;
            types[n.X][n.Y] = TileType::land;
            out.push_back(n);
            Flood(types, n, out);
            break;
        }
}

bool Fits(const BotView& view, const BotView::Offer& offer, engine::Vec2i at) {
    if (offer.Cells.empty()) return false;
    bool touches = false;
    for (engine::Vec2i c : offer.Cells) {
        engine::Vec2i m{at.X + c.X, at.Y + c.Y};
        if (!BotView::Inside(m) || view.At(m).Type != TileType::empty) return false;
        for (engine::Vec2i d :
             {engine::Vec2i{0, 1}, engine::Vec2i{0, -1}, engine::Vec2i{-1, 0}, engine::Vec2i{1, 0}}) {
            engine::Vec2i n{m.X + d.X, m.Y + d.Y};
            if (BotView::Inside(n) && view.At(n).Type == TileType::land) touches = true;
        }
    }
    return touches;
}

bool Adjacent(engine::Vec2i a, engine::Vec2i b) {
    return std::abs(a.X - b.X) + std::abs(a.Y - b.Y) == 1;
}

// The hidden tiles of the islands that show no marker at all: where the exit is likely to be.
std::vector<engine::Vec2i> LikelyExits(const BotView& view) {
    std::vector<engine::Vec2i> out;
    std::array<std::array<bool, BotView::k_Rows>, BotView::k_Columns> seen{};
    for (int x = 0; x < BotView::k_Columns; ++x)
        for (int y = 0; y < BotView::k_Rows; ++y) {
            if (seen[x][y] || view.Cells[x][y].Type != TileType::hidden) continue;
            std::vector<engine::Vec2i> island{{x, y}};
            seen[x][y] = true;
            bool marked = false;
            for (size_t k = 0; k < island.size(); ++k) {
                const BotView::Cell& cell = view.At(island[k]);
                marked = marked || cell.Skulls > 0 || cell.Chest || cell.Boss;
                for (engine::Vec2i d :
                     {engine::Vec2i{0, 1}, engine::Vec2i{0, -1}, engine::Vec2i{-1, 0}, engine::Vec2i{1, 0}}) {
                    engine::Vec2i n{island[k].X + d.X, island[k].Y + d.Y};
                    if (BotView::Inside(n) && !seen[n.X][n.Y] && view.At(n).Type == TileType::hidden) {
                        seen[n.X][n.Y] = true;
                        island.push_back(n);
                    }
                }
            }
            if (!marked) out.insert(out.end(), island.begin(), island.end());
        }
    return out;
}

BotChoice Score(const BotView& view, const BotView::Offer& offer, engine::Vec2i at,
                const std::vector<engine::Vec2i>& exits) {
    BotChoice choice;
    choice.Slot = offer.Slot;
    choice.Tile = at;
    choice.StartDistance = std::abs(at.X - view.Start.X) + std::abs(at.Y - view.Start.Y);
    for (size_t i = 0; i < exits.size(); ++i) {
        int d = std::abs(at.X - exits[i].X) + std::abs(at.Y - exits[i].Y);
        if (i == 0 || d < choice.ExitDistance) choice.ExitDistance = d;
    }
    Types types;
    for (int x = 0; x < BotView::k_Columns; ++x)
        for (int y = 0; y < BotView::k_Rows; ++y) types[x][y] = view.Cells[x][y].Type;
    for (engine::Vec2i c : offer.Cells) {
        engine::Vec2i m{at.X + c.X, at.Y + c.Y};
        types[m.X][m.Y] = TileType::land;
        Flood(types, m, choice.Reveals);
    }

    std::vector<AgentType> squad = view.Squad;
    if (offer.Slot == "A") {
        squad.push_back(AgentType::PlayerMelee1);
    } else {
        squad.insert(squad.end(), view.Squad.begin(), view.Squad.end());
    }
    std::vector<AgentType> enemies = view.Enemies;
    int newEnemies = 0;
    bool chest = false;
    bool bossMet = false;
    for (engine::Vec2i r : choice.Reveals) {
        const BotView::Cell& cell = view.At(r);
        for (int i = 0; i < cell.Skulls && i < 5; ++i, ++newEnemies) enemies.push_back(k_SkullEnemies[i]);
        if (cell.Boss) {
            enemies.insert(enemies.end(), std::begin(k_BossParty), std::end(k_BossParty));
            newEnemies += 3;
            bossMet = true;
        }
        chest = chest || cell.Chest;
    }
    // An island with no marker at all is where the ship can come for the squad: the exit.
    bool exit = false;
    std::vector<bool> seen(choice.Reveals.size(), false);
    for (size_t i = 0; i < choice.Reveals.size(); ++i) {
        if (seen[i]) continue;
        std::vector<size_t> island{i};
        seen[i] = true;
        bool marked = false;
        for (size_t k = 0; k < island.size(); ++k) {
            const BotView::Cell& cell = view.At(choice.Reveals[island[k]]);
            marked = marked || cell.Skulls > 0 || cell.Chest || cell.Boss;
            for (size_t j = 0; j < choice.Reveals.size(); ++j)
                if (!seen[j] && Adjacent(choice.Reveals[island[k]], choice.Reveals[j])) {
                    seen[j] = true;
                    island.push_back(j);
                }
        }
        exit = exit || !marked;
    }

    bool bossStillHidden = false;
    for (int x = 0; x < BotView::k_Columns; ++x)
        for (int y = 0; y < BotView::k_Rows; ++y)
            bossStillHidden =
                bossStillHidden || (view.Cells[x][y].Boss && view.Cells[x][y].Type == TileType::hidden);

    BotChoice::Parts& parts = choice.ScoreParts;
    parts.Land = k_PerRevealedTile * static_cast<double>(choice.Reveals.size());
    parts.Troops = k_PerTroopGained * static_cast<double>(squad.size() - view.Squad.size());
    if (chest)
        parts.Chest =
            k_PerTroopLevelled * LevelUp(squad) + (bossStillHidden && !bossMet ? k_ChestBeforeBoss : 0);
    bool ready = true;
    if (!enemies.empty()) {
        double enemyPower = Power(enemies);
        double ratio = enemyPower > 0 ? Power(squad) / enemyPower : k_SafeRatio;
        ready = ratio >= k_SafeRatio;
        parts.Fight = ready ? k_PerEnemyBeaten * newEnemies : -k_FightLost * (1 - ratio / k_SafeRatio);
    }
    if (exit) parts.Exit = ready ? k_Exit : k_Exit / 2;
    choice.DeadEnd = newEnemies == 0 && !chest && !exit;
    if (choice.DeadEnd) parts.DeadEnd = k_DeadEnd;
    choice.Enemies = newEnemies;
    choice.Score = parts.Sum();
    return choice;
}

skerry::Piece* SlotPiece(skerry::GameManager& gm, const std::string& slot) {
    return gm.OfferedPiece(slot == "A");
}

bool OnScreen(engine::Vec2 p) {
    return p.x >= 0 && p.y >= 0 && p.x <= engine::Screen::k_DefaultWidth &&
           p.y <= engine::Screen::k_DefaultHeight;
}

}  // namespace

std::vector<BotChoice> ScorePlacements(const BotView& view) {
    std::vector<BotChoice> out;
    const std::vector<engine::Vec2i> exits = LikelyExits(view);
    for (const BotView::Offer& offer : view.Offers) {
        if (view.Coins < offer.Price) continue;
        for (int y = 0; y < BotView::k_Rows; ++y)
            for (int x = 0; x < BotView::k_Columns; ++x)
                if (Fits(view, offer, {x, y})) out.push_back(Score(view, offer, {x, y}, exits));
    }
    return out;
}

namespace {

long long ScoreKey(const BotChoice& c) {
    return std::llround(c.Score / k_ScoreUnit);
}

// The criteria of RankPlacements after the score, each a number where less is better, in turn.
std::array<int, 5> TieBreakKey(const BotChoice& c) {
    return {c.Enemies, c.ExitDistance, c.StartDistance, c.Tile.Y * BotView::k_Columns + c.Tile.X,
            c.Slot == "A" ? 0 : 1};
}

}  // namespace

std::vector<BotChoice> RankPlacements(std::vector<BotChoice> choices) {
    std::stable_sort(choices.begin(), choices.end(), [](const BotChoice& a, const BotChoice& b) {
        if (ScoreKey(a) != ScoreKey(b)) return ScoreKey(a) > ScoreKey(b);
        return TieBreakKey(a) < TieBreakKey(b);
    });
    return choices;
}

std::optional<BotDecision> Decide(const std::vector<BotChoice>& choices) {
    if (choices.empty()) return std::nullopt;
    std::vector<BotChoice> ranked = RankPlacements(choices);
    BotDecision d;
    d.Best = ranked.front();
    for (size_t i = 1; i < ranked.size() && ScoreKey(ranked[i]) == ScoreKey(d.Best); ++i) ++d.Tied;
    if (ranked.size() == 1) {
        d.DecidedBy = "only move";
    } else if (ScoreKey(ranked[1]) != ScoreKey(d.Best)) {
        d.DecidedBy = "score";
    } else {
        static const char* const k_Names[] = {"enemies", "exit", "start", "index", "slot"};
        std::array<int, 5> best = TieBreakKey(d.Best);
        std::array<int, 5> next = TieBreakKey(ranked[1]);
        size_t i = 0;
        while (i + 1 < best.size() && best[i] == next[i]) ++i;
        d.DecidedBy = k_Names[i];
    }
    for (size_t i = 1; i < ranked.size() && d.RunnersUp.size() < BotDecision::k_RunnersUp; ++i)
        d.RunnersUp.push_back(ranked[i]);
    return d;
}

std::optional<BotChoice> ChoosePlacement(const BotView& view) {
    std::optional<BotDecision> d = Decide(ScorePlacements(view));
    if (!d) return std::nullopt;
    return d->Best;
}

Bot::Bot(engine::Engine& engine, BotPace pace) : _engine(engine), _pace(pace) {}

std::optional<BotView> Bot::Look() {
    skerry::GameManager* gm = skerry::GameManager::s_Instance.Get();
    skerry::Map* map = gm ? gm->Map.Get() : nullptr;
    if (!map) return std::nullopt;
    BotView view;
    for (int x = 0; x < BotView::k_Columns; ++x)
        for (int y = 0; y < BotView::k_Rows; ++y) {
            skerry::Tile* t = map->TileAt({x, y});
            if (!t) continue;
            BotView::Cell& cell = view.Cells[x][y];
            cell.Type = t->Type;
            if (t->Type != TileType::hidden) continue;
            cell.Skulls = t->ShownSkulls();
            cell.Chest = t->Chest && t->Chest->ActiveInHierarchy();
        }
    if (skerry::AgentManager* agents = skerry::AgentManager::s_Instance.Get()) {
        // The boss stands on its island from the start, in plain sight.
        if (skerry::Agent* boss = agents->Boss.Get(); boss && boss->Object().ActiveInHierarchy()) {
            engine::Vec2i at = map->WorldToTileCoords(boss->Object().Position());
            if (BotView::Inside(at)) view.At(at).Boss = true;
        }
        for (auto& a : agents->AgentsPlayer)
            if (skerry::Agent* t = a.Get()) view.Squad.push_back(t->Data.Type);
        for (auto& a : agents->AgentsOpp)
            if (skerry::Agent* t = a.Get()) view.Enemies.push_back(t->Data.Type);
    }
    view.Start = map->WorldToTileCoords(map->StartPosition);
    view.Coins = skerry::GameManager::s_Player ? skerry::GameManager::s_Player->SoftCoins : 0;
    if (gm->ShopOpen())
        for (const char* slot : {"A", "B"})
            if (skerry::Piece* piece = SlotPiece(*gm, slot)) {
                BotView::Offer offer{slot, piece->Price, {}};
                for (skerry::Tile* cell : piece->Cells()) offer.Cells.push_back(cell->Coordinates);
                view.Offers.push_back(std::move(offer));
            }
    return view;
}

std::optional<ScriptAction> Bot::Next(bool inputBusy) {
    // Behind the pause menu the game stands still and a drop would land on the menu (and then count
    // as refused); a player waits, and looks again once the game goes on.
    if (inputBusy || skerry::PauseStatus::IsPaused() ||
        _engine.ActiveScene().Name() != skerry::k_FirstScene) {
        _readySince = -1;
        return std::nullopt;
    }
    std::optional<ScriptAction> action = NextPress();
    std::vector<BotChoice> choices;
    if (!action) choices = Placements();
    if (!action && choices.empty()) {
        _readySince = -1;
        return std::nullopt;
    }
    double now = _engine.GetTime().RealTime();
    if (_readySince < 0) _readySince = now;
    if (now - _readySince + 1e-9 < _pace.ThinkSeconds) return std::nullopt;
    _readySince = -1;
    if (action) {
        _engine.GetReport().LogEvent("bot", {{"action", "press"}, {"button", action->Payload}});
    } else {
        action = Place(*Decide(choices), choices.size());
    }
    action->Index = _actions++;
    action->At = now;
    return action;
}

std::optional<ScriptAction> Bot::NextPress() {
    skerry::GameManager* gm = skerry::GameManager::s_Instance.Get();
    skerry::GameOverPanel* panel = gm ? gm->GameOverPanel.Get() : nullptr;
    if (!skerry::GameOverPanel::isOpen || !panel || !panel->Object().ActiveInHierarchy()) return std::nullopt;
    // Wait for the panel to have faded in: a player presses what they can see.
    if (panel->CanvasGroup && panel->CanvasGroup->Alpha < 1) return std::nullopt;
    engine::Label* caption = panel->HomeText.Get();
    engine::Vec2 at;
    std::string why;
    if (!caption || !ButtonPoint(_engine, caption->Text, at, why)) return std::nullopt;
    ScriptAction a;
    a.Kind = "press";
    a.Payload = caption->Text;
    return a;
}

std::vector<BotChoice> Bot::Placements() {
    skerry::GameManager* gm = skerry::GameManager::s_Instance.Get();
    if (!gm || !gm->ShopOpen() || skerry::GameManager::s_GameState == skerry::GameState::GameOver) return {};
    engine::SceneObject* shop = gm->ShopTransform.Get();
    if (!shop || std::fabs(shop->Position().z - k_ShopOpenZ) > 1e-3f) return {};

    // A drop the map refused leaves the same piece in its slot: never try that placement again.
    if (_lastPieceId >= 0) {
        if (skerry::Piece* p = SlotPiece(*gm, _lastSlot); p && p->Object().Id() == _lastPieceId)
            _refused.insert({_lastPieceId, {_lastSlot, {_lastTile.X, _lastTile.Y}}});
        _lastPieceId = -1;
    }

    // The camera must be at rest with the pieces and the whole map in sight, as a player needs to see
    // where they drop; during a close-up the shop is out of view.
    const engine::Camera* cam = _engine.MainCamera();
    if (!cam) return {};
    engine::Vec3 camPos = cam->Object().Position();
    std::array<float, 4> camera{camPos.x, camPos.y, camPos.z, cam->OrthographicSize};
    bool still = camera == _lastCamera;
    _lastCamera = camera;
    if (!still) return {};
    engine::Vec2 point;
    std::string why;
    for (engine::Vec2i corner :
         {engine::Vec2i{0, 0}, engine::Vec2i{BotView::k_Columns - 1, BotView::k_Rows - 1}})
        if (!TilePoint(corner, point, why) || !OnScreen(point)) return {};

    std::optional<BotView> view = Look();
    if (!view) return {};
    std::erase_if(view->Offers, [](const BotView::Offer& o) {
        engine::Vec2 at;
        std::string ignored;
        return !SlotPiecePoint(o.Slot, at, ignored) || !OnScreen(at);
    });
    std::vector<BotChoice> all = ScorePlacements(*view);
    std::erase_if(all, [&](const BotChoice& c) {
        skerry::Piece* p = SlotPiece(*gm, c.Slot);
        return !p || _refused.count({p->Object().Id(), {c.Slot, {c.Tile.X, c.Tile.Y}}}) != 0;
    });
    return all;
}

ScriptAction Bot::Place(const BotDecision& decision, size_t options) {
    const BotChoice& choice = decision.Best;
    skerry::Piece* piece = SlotPiece(*skerry::GameManager::s_Instance.Get(), choice.Slot);
    _lastPieceId = piece ? piece->Object().Id() : -1;
    _lastSlot = choice.Slot;
    _lastTile = choice.Tile;
    auto rounded = [](double v) { return std::round(v * 1000) / 1000; };
    nlohmann::json reveals = nlohmann::json::array();
    for (engine::Vec2i r : choice.Reveals) reveals.push_back({r.X, r.Y});
    const BotChoice::Parts& p = choice.ScoreParts;
    nlohmann::json parts = {{"land", rounded(p.Land)},   {"troops", rounded(p.Troops)},
                            {"chest", rounded(p.Chest)}, {"fight", rounded(p.Fight)},
                            {"exit", rounded(p.Exit)},   {"deadEnd", rounded(p.DeadEnd)}};
    nlohmann::json runnersUp = nlohmann::json::array();
    for (const BotChoice& r : decision.RunnersUp)
        runnersUp.push_back({{"slot", r.Slot},
                             {"tile", {r.Tile.X, r.Tile.Y}},
                             {"score", rounded(r.Score)},
                             {"enemies", r.Enemies},
                             {"exitDistance", r.ExitDistance},
                             {"startDistance", r.StartDistance}});
    _engine.GetReport().LogEvent("bot", {{"action", "place"},
                                         {"slot", choice.Slot},
                                         {"tile", {choice.Tile.X, choice.Tile.Y}},
                                         {"score", rounded(choice.Score)},
                                         {"parts", parts},
                                         {"enemies", choice.Enemies},
                                         {"exitDistance", choice.ExitDistance},
                                         {"startDistance", choice.StartDistance},
                                         {"reveals", reveals},
                                         {"deadEnd", choice.DeadEnd},
                                         {"options", options},
                                         {"tie", decision.Tied > 1},
                                         {"tied", decision.Tied},
                                         {"decidedBy", decision.DecidedBy},
                                         {"runnersUp", runnersUp}});
    ScriptAction a;
    a.Kind = "place";
    a.Payload = {
        {"slot", choice.Slot}, {"tile", {choice.Tile.X, choice.Tile.Y}}, {"frames", _pace.DragFrames}};
    return a;
}

}  // namespace skerry_app
