// The autoplay bot's view of the game, its scoring of placements and its timing.
#include "app/Bot.h"

#include <cmath>

#include "app/ScreenTargets.h"
#include "engine/Engine.h"
#include "engine/Random.h"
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
constexpr double k_perRevealedTile = 1;
constexpr double k_perTroopGained = 1;
constexpr double k_perEnemyBeaten = 2;
constexpr double k_fightLost = 60;
constexpr double k_perTroopLevelled = 2;
constexpr double k_chestBeforeBoss = 10;
constexpr double k_exit = 100;
constexpr double k_deadEnd = -1000;
// The squad takes a fight when its power is at least this many times the enemies'.
constexpr double k_safeRatio = 1.5;
constexpr double k_tie = 1e-9;

// The shop is slid in at this z; the bot waits until it is there, as a player waits for it to settle.
constexpr float k_shopOpenZ = -5.5f;

// What the skulls of an enemies island turn into, by skull number; a boss island holds the boss and
// two guards, three melee to two ranged on average.
const AgentType k_skullEnemies[] = {AgentType::EnemyMelee1, AgentType::EnemyMelee1, AgentType::EnemyMelee1,
                                    AgentType::EnemyRange1, AgentType::EnemyRange1};
const AgentType k_bossParty[] = {AgentType::EnemyBoss, AgentType::EnemyMelee1, AgentType::EnemyRange1};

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

using Types = std::array<std::array<TileType, BotView::k_rows>, BotView::k_columns>;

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

BotChoice Score(const BotView& view, const BotView::Offer& offer, engine::Vec2i at) {
    BotChoice choice{offer.Slot, at, 0, {}, false};
    Types types;
    for (int x = 0; x < BotView::k_columns; ++x)
        for (int y = 0; y < BotView::k_rows; ++y) types[x][y] = view.Cells[x][y].Type;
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
        for (int i = 0; i < cell.Skulls && i < 5; ++i, ++newEnemies) enemies.push_back(k_skullEnemies[i]);
        if (cell.Boss) {
            enemies.insert(enemies.end(), std::begin(k_bossParty), std::end(k_bossParty));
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
    for (int x = 0; x < BotView::k_columns; ++x)
        for (int y = 0; y < BotView::k_rows; ++y)
            bossStillHidden =
                bossStillHidden || (view.Cells[x][y].Boss && view.Cells[x][y].Type == TileType::hidden);

    double score = k_perRevealedTile * static_cast<double>(choice.Reveals.size());
    score += k_perTroopGained * static_cast<double>(squad.size() - view.Squad.size());
    if (chest)
        score += k_perTroopLevelled * LevelUp(squad) + (bossStillHidden && !bossMet ? k_chestBeforeBoss : 0);
    bool ready = true;
    if (!enemies.empty()) {
        double enemyPower = Power(enemies);
        double ratio = enemyPower > 0 ? Power(squad) / enemyPower : k_safeRatio;
        ready = ratio >= k_safeRatio;
        score += ready ? k_perEnemyBeaten * newEnemies : -k_fightLost * (1 - ratio / k_safeRatio);
    }
    if (exit) score += ready ? k_exit : k_exit / 2;
    choice.DeadEnd = newEnemies == 0 && !chest && !exit;
    if (choice.DeadEnd) score += k_deadEnd;
    choice.Score = score;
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
    for (const BotView::Offer& offer : view.Offers) {
        if (view.Coins < offer.Price) continue;
        for (int y = 0; y < BotView::k_rows; ++y)
            for (int x = 0; x < BotView::k_columns; ++x)
                if (Fits(view, offer, {x, y})) out.push_back(Score(view, offer, {x, y}));
    }
    return out;
}

std::optional<BotChoice> PickBest(const std::vector<BotChoice>& choices, engine::Random& rng) {
    if (choices.empty()) return std::nullopt;
    double best = choices.front().Score;
    for (const BotChoice& c : choices) best = std::max(best, c.Score);
    std::vector<const BotChoice*> tied;
    for (const BotChoice& c : choices)
        if (c.Score >= best - k_tie) tied.push_back(&c);
    // Only a real tie draws a number, so the run's generator moves as little as it can.
    size_t pick = tied.size() == 1 ? 0 : static_cast<size_t>(rng.Range(0, static_cast<int>(tied.size())));
    return *tied[pick];
}

std::optional<BotChoice> ChoosePlacement(const BotView& view, engine::Random& rng) {
    return PickBest(ScorePlacements(view), rng);
}

namespace {
// Sets the bot's seed apart from the game's, which the same seed starts.
constexpr uint64_t k_botSeedMix = 0x9e3779b97f4a7c15ULL;
}  // namespace

Bot::Bot(engine::Engine& engine, BotPace pace)
    : _engine(engine), _pace(pace), _rng(engine.Seed() ^ k_botSeedMix) {}

std::optional<BotView> Bot::Look() {
    skerry::GameManager* gm = skerry::GameManager::s_Instance.Get();
    skerry::Map* map = gm ? gm->Map.Get() : nullptr;
    if (!map) return std::nullopt;
    BotView view;
    for (int x = 0; x < BotView::k_columns; ++x)
        for (int y = 0; y < BotView::k_rows; ++y) {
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
        action = Place(*PickBest(choices, _rng), choices.size());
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
    if (!shop || std::fabs(shop->Position().z - k_shopOpenZ) > 1e-3f) return {};

    // A drop the map refused leaves the same piece in its slot: never try that placement again.
    if (_lastPieceId >= 0) {
        if (skerry::Piece* p = SlotPiece(*gm, _lastSlot); p && p->Object().Id() == _lastPieceId)
            _refused.insert({_lastPieceId, {_lastSlot, {_lastTile.X, _lastTile.Y}}});
        _lastPieceId = -1;
    }

    // The camera must be at rest with the pieces and the whole map in sight, as a player needs to see
    // where they drop; during a close-up the shop is out of view.
    const engine::Camera* cam = skerry::GameManager::s_MainCamera.Get();
    if (!cam) return {};
    engine::Vec3 camPos = cam->Object().Position();
    std::array<float, 4> camera{camPos.x, camPos.y, camPos.z, cam->OrthographicSize};
    bool still = camera == _lastCamera;
    _lastCamera = camera;
    if (!still) return {};
    engine::Vec2 point;
    std::string why;
    for (engine::Vec2i corner :
         {engine::Vec2i{0, 0}, engine::Vec2i{BotView::k_columns - 1, BotView::k_rows - 1}})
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

ScriptAction Bot::Place(const BotChoice& choice, size_t options) {
    skerry::Piece* piece = SlotPiece(*skerry::GameManager::s_Instance.Get(), choice.Slot);
    _lastPieceId = piece ? piece->Object().Id() : -1;
    _lastSlot = choice.Slot;
    _lastTile = choice.Tile;
    nlohmann::json reveals = nlohmann::json::array();
    for (engine::Vec2i r : choice.Reveals) reveals.push_back({r.X, r.Y});
    _engine.GetReport().LogEvent("bot", {{"action", "place"},
                                         {"slot", choice.Slot},
                                         {"tile", {choice.Tile.X, choice.Tile.Y}},
                                         {"score", std::round(choice.Score * 1000) / 1000},
                                         {"reveals", reveals},
                                         {"deadEnd", choice.DeadEnd},
                                         {"options", options}});
    ScriptAction a;
    a.Kind = "place";
    a.Payload = {
        {"slot", choice.Slot}, {"tile", {choice.Tile.X, choice.Tile.Y}}, {"frames", _pace.DragFrames}};
    return a;
}

}  // namespace skerry_app
