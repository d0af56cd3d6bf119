// The game's fields of the run report: troops, shop, panel, map and tiles.
#include "game/GameReport.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/Settings.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Label.h"
#include "game/HealthBar.h"
#include "managers/AgentManager.h"
#include "managers/GameManager.h"
#include "managers/SoundManager.h"
#include "ui/FightCounts.h"
#include "ui/GameOverPanel.h"
#include "ui/GhostWarning.h"
#include "ui/HoverCard.h"
#include "ui/IslandCounter.h"
#include "ui/Tutorial.h"

namespace skerry {

namespace {

using engine::Vec3;

// Positions and scales share this shape, an array in x, y, z order: the camera's start at {0, 10,
// 0} is reported as [0, 10, 0].
nlohmann::json Vec(Vec3 v) {
    return nlohmann::json::array({v.x, v.y, v.z});
}

// Every troop object that is active or listed, in pool order, then the lists' sizes and the boss.
void FillTroops(nlohmann::json& state) {
    AgentManager* m = AgentManager::s_Instance.Get();
    // With no manager the keys "troops", "lists" and "boss" are absent rather than empty, so a
    // reader has to allow for missing keys.
    if (!m) return;
    // Compares addresses in a linear scan of Agents, and the loop below runs it once per live pool
    // object.
    auto listed = [m](const Agent* a) {
        return std::any_of(m->Agents.begin(), m->Agents.end(),
                           [a](const engine::Ref<Agent>& r) { return r.Get() == a; });
    };
    nlohmann::json troops = nlohmann::json::array();
    // Without a pool "troops" stays an empty array, while the list sizes and the boss are still
    // written.
    if (PoolAgent* pool = m->Pool.Get()) {
        for (auto& ref : pool->poolObjects) {
            Agent* a = ref.Get();
            if (!a) continue;
            bool isListed = listed(a);
            // Only a troop that is both inactive and unlisted is left out. One that is inactive
            // but still in Agents appears with "listed" true, and an active one missing from
            // Agents appears with "listed" false, so a mismatch between pool and list shows in the
            // report.
            if (!a->Object().ActiveInHierarchy() && !isListed) continue;
            // "active" is the troop's own IsActive flag, not the hierarchy state tested above, so
            // the two can differ.
            troops.push_back({{"id", a->Object().Id()},
                              {"type", ToString(a->Data.Type)},
                              {"isPlayer", a->IsPlayer},
                              {"listed", isListed},
                              {"active", a->IsActive},
                              {"targetable", a->IsTargeteable},
                              {"state", ToString(a->State())},
                              {"health", a->Health},
                              {"healthBar", a->Bar && a->Bar->Shown()},
                              {"pos", Vec(a->Object().Position())},
                              {"scale", Vec(a->Object().LocalScale())},
                              {"facing", a->FacingDirection}});
        }
    }
    state["troops"] = std::move(troops);
    state["lists"] = {
        {"agents", m->Agents.size()}, {"player", m->AgentsPlayer.size()}, {"opp", m->AgentsOpp.size()}};
    // The id is the same object id the troop entries carry, so the boss can be looked up among
    // them. Both arms of the conditional need one type, hence the explicit empty json, which is
    // written as null.
    state["boss"] = m->Boss ? nlohmann::json(m->Boss->Object().Id()) : nlohmann::json();
}

// The shop, the ghost of a dragged piece and the game-over panel.
void FillShop(nlohmann::json& state, GameManager* gm) {
    nlohmann::json slots = nlohmann::json::array();
    // A null gm is allowed: the keys below are still written, with false, 0, null or empty arrays
    // in place of the manager's values.
    engine::SceneObject* shop = gm ? gm->ShopTransform.Get() : nullptr;
    if (gm) {
        for (const char* name : {"A", "B"}) {
            // The argument is true for slot A and false for slot B. A slot with no piece adds no
            // entry, so with only B filled its piece is at index 0; read the "slot" field, not the
            // index.
            Piece* piece = gm->OfferedPiece(name[0] == 'A');
            if (!piece) continue;
            nlohmann::json cells = nlohmann::json::array();
            for (Tile* t : piece->Cells()) cells.push_back({t->Coordinates.X, t->Coordinates.Y});
            slots.push_back({{"slot", name},
                             {"kind", piece->IsClone() ? "clone" : "spawn"},
                             {"price", piece->Price},
                             {"affordable", piece->CanAfford()},
                             {"cells", std::move(cells)},
                             {"troops", piece->Object().GetComponentsInChildren<Agent>().size()}});
        }
    }
    // The fallback z of 0 matches neither resting place of the panel, -5.5 open or -9 closed.
    state["shop"] = {{"open", gm && gm->ShopOpen()},
                     {"z", shop ? shop->Position().z : 0.0f},
                     {"drawIndex", gm ? gm->DrawIndex() : 0},
                     {"slots", std::move(slots)}};
    Map* map = gm ? gm->Map.Get() : nullptr;
    nlohmann::json ghost = nlohmann::json::array();
    // Painted in one of its looks: the tiles a drop has just laid keep their back layer on, as land.
    bool painted = false;
    if (map)
        for (auto& ref : map->checkedTiles)
            if (Tile* t = ref.Get(); t && t->BackRenderer && t->BackRenderer->Enabled()) {
                // An enabled back layer is enough to be listed here, whatever its colour; the
                // colour only decides `painted`.
                ghost.push_back({t->Coordinates.X, t->Coordinates.Y});
                const engine::Rgba c = t->BackRenderer->Color;
                painted = painted || c == Map::k_GhostFits || c == Map::k_GhostRevealsNothing ||
                          c == Map::k_GhostNoFit;
            }
    // `ghost` gets entries only when map is set, so the emptiness test also guards the map
    // pointer; `painted` does the same below. This field does not depend on `painted`, so it can
    // hold an answer while "ghostReveals" is null.
    state["ghostFits"] = !ghost.empty() && map->GhostFits();
    // How many hidden islands (groups of hidden tiles side by side) the drop the ghost shows would
    // reveal: 0 for a ghost that does not fit, null while no ghost is painted.
    state["ghostReveals"] = painted ? nlohmann::json(map->GhostReveals()) : nlohmann::json();
    // Moved only now because the emptiness test above still needed the entries; a moved-from json
    // counts as empty.
    state["ghost"] = std::move(ghost);
    GhostWarning* warning = GhostWarning::s_Instance.Get();
    state["ghostWarning"] =
        warning && warning->Shown() ? nlohmann::json(GhostWarning::k_Title) : nlohmann::json();
    GameOverPanel* panel = gm ? gm->GameOverPanel.Get() : nullptr;
    // The flag alone is not enough: the panel must also exist and be active with its parents. The
    // next two lines dereference panel on the strength of `open`.
    bool open = GameOverPanel::isOpen && panel && panel->Object().ActiveInHierarchy();
    // Read from whether the Victory object is switched on. A lost game gives open true and win
    // false, while a closed panel gives win null.
    bool win = open && panel->Victory && panel->Victory->Object().ActiveSelf();
    engine::Label* line = open ? panel->CoinsClearText.Get() : nullptr;
    state["panel"] = {{"open", open},
                      {"win", open ? nlohmann::json(win) : nlohmann::json()},
                      {"line", line ? nlohmann::json(line->Text) : nlohmann::json()}};
}

// The run across games and what the pointer shows.
void FillRunState(nlohmann::json& state) {
    GameManager* gm = GameManager::s_Instance.Get();
    state["mapName"] = gm ? gm->LoadedMap() : "";
    // Read from the settings and not from the current game; 0 when nothing is stored under the key
    // or there is no manager.
    state["bestRun"] = gm ? gm->GetEngine().GetSettings().GetInt(GameManager::k_BestRunKey, 0) : 0;
    // The switches as they stand in this run (--disable-music included), on (true) or off.
    SoundManager* sound = SoundManager::s_Instance.Get();
    // Inverted, since the manager stores muting. Null means there is no sound manager, which
    // differs from switched off.
    state["music"] = sound ? nlohmann::json(!sound->MusicMuted) : nlohmann::json();
    state["sfx"] = sound ? nlohmann::json(!sound->SfxMuted) : nlohmann::json();
    state["volume"] = sound ? nlohmann::json{{"music", sound->MusicVolume()}, {"sfx", sound->SfxVolume()}}
                            : nlohmann::json();
    IslandCounter* counter = IslandCounter::s_Instance.Get();
    engine::Label* island = counter ? counter->Label.Get() : nullptr;
    state["island"] =
        island && island->Object().ActiveInHierarchy() ? nlohmann::json(island->Text) : nlohmann::json();
    HoverCard* hover = HoverCard::s_Instance.Get();
    // This return ends the function, so a field added after the hover card would be lost whenever
    // no card is shown.
    if (!hover || !hover->Shown()) {
        state["hoverCard"] = nullptr;
        return;
    }
    const HoverCard::Content& c = *hover->Shown();
    nlohmann::json card = {{"kind", c.Kind}, {"title", c.Title}, {"detail", c.Detail}};
    // The kind picks the extra fields: "island" adds skulls, "spawn" and "clone" add the price
    // pair, "chest" and "exit" add none. Any other kind falls through to the health and attack
    // fields, so a new kind without them needs its own branch.
    if (c.Kind == "island")
        card["skulls"] = c.Skulls;
    else if (c.Kind == "spawn" || c.Kind == "clone")
        card.update({{"price", c.Price}, {"affordable", c.Affordable}});
    else if (c.Kind != "chest" && c.Kind != "exit")
        card.update({{"health", c.Health}, {"totalHealth", c.TotalHealth}, {"attack", c.Attack}});
    state["hoverCard"] = std::move(card);
}

}  // namespace

// The camera comes from `engine`, but the managers come through their static names, which resolve
// to the newest engine alive. Pass that same engine, or the report mixes two runs.
void FillGameState(engine::Engine& engine, nlohmann::json& state) {
    FillTroops(state);
    FillShop(state, GameManager::s_Instance.Get());
    FillTutorialState(engine, state);
    // Run-wide values stop the program when no engine is alive, so this needs a living engine,
    // unlike the manager handles, which just read as null.
    state["gameState"] = ToString(GameManager::s_GameState);
    state["mapCount"] = GameManager::s_MapCount.Get();
    // The two sides' troops still standing while a fight lasts, as the plate shows them.
    std::optional<std::pair<int, int>> fight = FightCounts::Counts();
    // Null outside a fight, so it cannot be confused with a fight whose counts are both 0.
    state["fight"] =
        fight ? nlohmann::json{{"player", fight->first}, {"enemies", fight->second}} : nlohmann::json();
    FillRunState(state);
    state["coins"] = GameManager::s_Player ? GameManager::s_Player->SoftCoins : 0;
    GameManager* gm = GameManager::s_Instance.Get();
    engine::Label* label = gm ? gm->CoinLabel.Get() : nullptr;
    state["coinLabel"] = label ? label->Text : "";
    // Tests the label's parent, the CoinCounter object that also holds the background and icon, so
    // hiding the whole counter is what turns this false.
    state["coinCounterVisible"] =
        label && label->Object().Parent() && label->Object().Parent()->ActiveInHierarchy();
    if (engine::Camera* cam = engine.MainCamera())
        state["camera"] = {{"pos", Vec(cam->Object().Position())}, {"orthoSize", cam->OrthographicSize}};
    Map* map = gm ? gm->Map.Get() : nullptr;
    // "ship", "map" and "tiles" are absent without a map. Fields that do not need one belong above
    // this return.
    if (!map) return;
    if (Ship* ship = map->Ship.Get()) state["ship"] = {{"pos", Vec(ship->Object().Position())}};
    state["map"] = {{"spawnPosition", Vec(map->SpawnPosition)},
                    {"startPosition", Vec(map->StartPosition)},
                    {"exitLeftPosition", Vec(map->ExitLeftPosition)},
                    {"exitRightPosition", Vec(map->ExitRightPosition)}};
    nlohmann::json tiles = nlohmann::json::array();
    // Goes row by row, x fastest. Positions without a tile are skipped, so an entry's index is not
    // y * k_mapSizeX + x; use its "x" and "y".
    for (int y = 0; y < Map::k_mapSizeY; ++y)
        for (int x = 0; x < Map::k_mapSizeX; ++x) {
            Tile* t = map->TileAt({x, y});
            if (!t) continue;
            engine::SpriteRenderer* island = t->IslandRenderer.Get();
            // The sprite test is part of the condition because the entry below reads the sprite's
            // name when this is true.
            bool islandShown = island && island->Object().ActiveInHierarchy() && island->GetSprite();
            // The chest and exit marker report their own switch, not their parents' state.
            // "walkable" is false both for another area and for a tile with no modifier.
            tiles.push_back(
                {{"x", x},
                 {"y", y},
                 {"type", ToString(t->Type)},
                 {"contents", ToString(t->Contents)},
                 {"difficulty", t->Difficulty},
                 {"skulls", t->ShownSkulls()},
                 {"chest", t->Chest && t->Chest->ActiveSelf()},
                 {"exitMarker", t->ExitMarker && t->ExitMarker->ActiveSelf()},
                 {"island", islandShown ? nlohmann::json(island->GetSprite()->Name()) : nlohmann::json()},
                 {"walkable", t->NavModifier && t->NavModifier->Area == engine::NavModifier::k_Walkable}});
        }
    state["tiles"] = std::move(tiles);
}

}  // namespace skerry
