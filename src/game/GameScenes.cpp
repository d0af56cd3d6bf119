// The game's scenes and the game's fields of the run report.
#include "game/GameScenes.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiRect.h"
#include "game/BootScene.h"
#include "game/PieceTemplate.h"
#include "game/SeaWaves.h"
#include "game/ZoneEffect.h"
#include "managers/AgentManager.h"
#include "managers/GameManager.h"
#include "managers/ModelLoader.h"
#include "managers/PersistentObject.h"
#include "managers/ProjectileManager.h"
#include "ui/FollowWorldPoint.h"
#include "ui/SoundToggles.h"
#include "ui/SpeedButton.h"
#include "ui/Tutorial.h"
#include "util/Atlas.h"
#include "util/CustomColor.h"
#include "util/ExtensionTools.h"

namespace skerry {

namespace {

using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;

engine::Label& MakeLabel(SceneObject& o, float size, engine::Rgba color) {
    auto& l = o.AddComponent<engine::Label>();
    l.FontSize = size;
    l.Color = color;
    return l;
}

// The main camera, looking down from y = 10 at the whole map.
void BuildCamera(engine::Engine& e) {
    SceneObject& o = e.CreateObject("Main Camera");
    o.SetPosition({0, 10, 0});
    auto& cam = o.AddComponent<engine::Camera>();
    cam.OrthographicSize = 7;
    cam.Background = CustomColor::BackgroundColor;
    engine::Camera::SetMain(&cam);
}

struct Hud {
    engine::Label* coinLabel;
    GameOverPanel* gameOver;
    FightWidget* fight;
};

Hud BuildInterface(engine::Engine& e) {
    SceneObject& canvasObj = e.CreateObject("Canvas");
    canvasObj.AddComponent<engine::Canvas>();

    SceneObject& counter = canvasObj.CreateChild("CoinCounter");
    engine::AddFixedRect(counter, {0.5f, 0}, {190, 62}, {0, 52});
    counter.AddComponent<engine::Image>().SetSprite(Atlas::GetSprite("UI", "coin_counter"));
    SceneObject& icon = counter.CreateChild("CoinIcon");
    engine::AddFixedRect(icon, {0, 0.5f}, {56, 56}, {34, 0});
    icon.AddComponent<engine::Image>().SetSprite(Atlas::GetSprite("UI", "coin_icon"));
    SceneObject& labelObj = counter.CreateChild("CoinLabel");
    engine::AddFixedRect(labelObj, {0.5f, 0.5f}, {110, 56}, {22, 0});
    engine::Label& label = MakeLabel(labelObj, 34, engine::Rgba::White());
    label.Text = "0";

    return {&label, nullptr, nullptr};
}

struct Shop {
    SceneObject* panel;
    SceneObject* slotA;
    SceneObject* slotB;
    engine::Label* priceA;
    engine::Label* priceB;
};

// The shop panel below the map: at z -5.5 when open, -9 when closed.
Shop BuildShop(engine::Engine& e, SceneObject& canvas) {
    SceneObject& panel = e.CreateObject("Shop");
    panel.SetPosition({0, 0, -5.5f});
    Shop shop{&panel, nullptr, nullptr, nullptr, nullptr};
    const float xs[] = {-1.35f, 1.35f};
    for (int i = 0; i < 2; ++i) {
        SceneObject& slot = panel.CreateChild(i == 0 ? "SlotA" : "SlotB");
        slot.SetLocalPosition({xs[i], 0, 0});
        SceneObject& frame = slot.CreateChild("Frame");
        frame.SetLocalScale({1.05f, 1.05f, 1.05f});
        auto& r = frame.AddComponent<engine::SpriteRenderer>();
        r.SetSprite(Atlas::GetSprite("UI", "shop_slot"));
        r.SortOrder = 26;
        SceneObject& priceObj = canvas.CreateChild(i == 0 ? "PriceA" : "PriceB");
        engine::AddFixedRect(priceObj, {0, 0}, {120, 44}, {0, 0});
        engine::Label& price = MakeLabel(priceObj, 28, engine::Rgba::White());
        auto& follow = priceObj.AddComponent<FollowWorldPoint>();
        follow.Target = &slot;
        follow.ScreenOffset = {0, 58};
        (i == 0 ? shop.slotA : shop.slotB) = &slot;
        (i == 0 ? shop.priceA : shop.priceB) = &price;
    }
    return shop;
}

nlohmann::json Vec(Vec3 v) {
    return nlohmann::json::array({v.x, v.y, v.z});
}

void BuildGameScene(engine::Engine& e) {
    BuildCamera(e);
    e.CreateObject("Sea").AddComponent<SeaWaves>();
    Hud hud = BuildInterface(e);
    SceneObject& canvas = *e.ActiveScene().FindRoot("Canvas");
    Shop shop = BuildShop(e, canvas);
    BuildSoundToggles(canvas);
    BuildSpeedButton(canvas);
    // Over the shop it points at, under the banner and the panel.
    BuildTutorialHand(canvas);
    // Both hidden until the game opens them; built last so they draw over everything else.
    hud.fight = &BuildFightWidget(canvas);
    hud.gameOver = &BuildGameOverPanel(canvas);

    e.CreateObject("ModelLoader").AddComponent<ModelLoader>();
    // Wired while inactive, so its creation hook finds its pool with the projectile template.
    SceneObject& shots = e.CreateObject("ProjectileManager");
    shots.SetActive(false);
    auto& projectiles = shots.AddComponent<ProjectileManager>();
    auto& shotPool = shots.CreateChild("ProjectilePool").AddComponent<PoolProjectile>();
    auto shot = std::make_shared<engine::Prefab>();
    shot->Name = "Projectile";
    shot->Build = [](SceneObject& o) { Projectile::BuildTemplate(o); };
    shotPool.Template = shot;
    projectiles.Pool = &shotPool;
    shots.SetActive(true);
    // Wired while inactive, so its creation hook finds its pool with the troop template.
    SceneObject& agents = e.CreateObject("AgentManager");
    agents.SetActive(false);
    auto& manager = agents.AddComponent<AgentManager>();
    auto& pool = agents.CreateChild("TroopPool").AddComponent<PoolAgent>();
    auto troop = std::make_shared<engine::Prefab>();
    troop->Name = "Troop";
    troop->Build = [](SceneObject& o) { Agent::BuildTemplate(o); };
    pool.Template = troop;
    manager.Pool = &pool;
    agents.SetActive(true);
    e.CreateObject("Spawners").AddComponent<Spawners>();

    // Wired while inactive, so its creation hook sees every field.
    SceneObject& controller = e.CreateObject("GameManager");
    controller.SetActive(false);
    auto& gm = controller.AddComponent<GameManager>();
    gm.CoinLabel = hud.coinLabel;
    gm.GameOverPanel = hud.gameOver;
    gm.FightWidget = hud.fight;
    gm.ShopTransform = shop.panel;
    gm.ShopPieceAParent = shop.slotA;
    gm.ShopPieceBParent = shop.slotB;
    gm.ShopPieceAPrice = shop.priceA;
    gm.ShopPieceBPrice = shop.priceB;
    gm.DontDestroyTemplate = MakePersistentObjectTemplate();
    // Nothing in the game places zones yet; the template is there for whoever does.
    auto zone = std::make_shared<engine::Prefab>();
    zone->Name = "ZoneEffect";
    zone->Build = [](SceneObject& o) { ZoneEffect::BuildTemplate(o); };
    gm.ZoneEffectTemplate = zone;
    // A broken draw list is reported by the loader; the shop then stays empty.
    if (auto draws = e.GetAssets().Load<DrawList>("Pieces/DrawList")) gm._draws = draws->Draws;
    controller.SetActive(true);
}

// Every troop object that is active or listed, in pool order, then the lists' sizes and the boss.
void FillTroops(nlohmann::json& state) {
    AgentManager* m = AgentManager::s_Instance.Get();
    if (!m) return;
    auto listed = [m](const Agent* a) {
        return std::any_of(m->Agents.begin(), m->Agents.end(),
                           [a](const engine::Ref<Agent>& r) { return r.Get() == a; });
    };
    nlohmann::json troops = nlohmann::json::array();
    if (PoolAgent* pool = m->Pool.Get()) {
        for (auto& ref : pool->poolObjects) {
            Agent* a = ref.Get();
            if (!a) continue;
            bool isListed = listed(a);
            if (!a->Object().ActiveInHierarchy() && !isListed) continue;
            troops.push_back({{"id", a->Object().Id()},
                              {"type", ToString(a->Data.Type)},
                              {"isPlayer", a->IsPlayer},
                              {"listed", isListed},
                              {"active", a->IsActive},
                              {"targetable", a->IsTargeteable},
                              {"state", ToString(a->State())},
                              {"health", a->Health},
                              {"pos", Vec(a->Object().Position())},
                              {"scale", Vec(a->Object().LocalScale())},
                              {"facing", a->FacingDirection}});
        }
    }
    state["troops"] = std::move(troops);
    state["lists"] = {
        {"agents", m->Agents.size()}, {"player", m->AgentsPlayer.size()}, {"opp", m->AgentsOpp.size()}};
    state["boss"] = m->Boss ? nlohmann::json(m->Boss->Object().Id()) : nlohmann::json();
}

// The shop, the ghost of a dragged piece and the game-over panel.
void FillShop(nlohmann::json& state, GameManager* gm) {
    nlohmann::json slots = nlohmann::json::array();
    engine::SceneObject* shop = gm ? gm->ShopTransform.Get() : nullptr;
    if (gm) {
        for (const char* name : {"A", "B"}) {
            engine::SceneObject* parent =
                name[0] == 'A' ? gm->ShopPieceAParent.Get() : gm->ShopPieceBParent.Get();
            Piece* piece = nullptr;
            for (int i = 0; parent && i < parent->ChildCount() && !piece; ++i)
                if (!parent->Child(i)->IsDestroyPending()) piece = parent->Child(i)->GetComponent<Piece>();
            if (!piece) continue;
            nlohmann::json cells = nlohmann::json::array();
            for (Tile* t : piece->Cells()) cells.push_back({t->Coordinates.X, t->Coordinates.Y});
            slots.push_back({{"slot", name},
                             {"kind", piece->IsClone() ? "clone" : "spawn"},
                             {"price", piece->Price},
                             {"cells", std::move(cells)},
                             {"troops", piece->Object().GetComponentsInChildren<Agent>().size()}});
        }
    }
    state["shop"] = {{"open", gm && gm->ShopOpen()},
                     {"z", shop ? shop->Position().z : 0.0f},
                     {"drawIndex", gm ? gm->DrawIndex() : 0},
                     {"slots", std::move(slots)}};
    Map* map = gm ? gm->Map.Get() : nullptr;
    nlohmann::json ghost = nlohmann::json::array();
    if (map)
        for (auto& ref : map->checkedTiles)
            if (Tile* t = ref.Get(); t && t->BackRenderer && t->BackRenderer->Enabled())
                ghost.push_back({t->Coordinates.X, t->Coordinates.Y});
    state["ghostFits"] = !ghost.empty() && map->GhostFits();
    state["ghost"] = std::move(ghost);
    GameOverPanel* panel = gm ? gm->GameOverPanel.Get() : nullptr;
    bool open = GameOverPanel::isOpen && panel && panel->Object().ActiveInHierarchy();
    bool win = open && panel->Victory && panel->Victory->Object().ActiveSelf();
    state["panel"] = {{"open", open}, {"win", open ? nlohmann::json(win) : nlohmann::json()}};
}

void FillGameState(nlohmann::json& state) {
    FillTroops(state);
    FillShop(state, GameManager::s_Instance.Get());
    FillTutorialState(state);
    state["gameState"] = ToString(GameManager::s_GameState);
    state["mapCount"] = GameManager::s_MapCount;
    state["coins"] = GameManager::s_Player ? GameManager::s_Player->SoftCoins : 0;
    GameManager* gm = GameManager::s_Instance.Get();
    engine::Label* label = gm ? gm->CoinLabel.Get() : nullptr;
    state["coinLabel"] = label ? label->Text : "";
    state["coinCounterVisible"] =
        label && label->Object().Parent() && label->Object().Parent()->ActiveInHierarchy();
    if (engine::Camera* cam = engine::Camera::Main())
        state["camera"] = {{"pos", Vec(cam->Object().Position())}, {"orthoSize", cam->OrthographicSize}};
    Map* map = gm ? gm->Map.Get() : nullptr;
    if (!map) return;
    if (Ship* ship = map->Ship.Get()) state["ship"] = {{"pos", Vec(ship->Object().Position())}};
    state["map"] = {{"spawnPosition", Vec(map->SpawnPosition)},
                    {"startPosition", Vec(map->StartPosition)},
                    {"exitLeftPosition", Vec(map->ExitLeftPosition)},
                    {"exitRightPosition", Vec(map->ExitRightPosition)}};
    nlohmann::json tiles = nlohmann::json::array();
    for (int y = 0; y < Map::k_mapSizeY; ++y)
        for (int x = 0; x < Map::k_mapSizeX; ++x) {
            Tile* t = map->TileAt({x, y});
            if (!t) continue;
            engine::SpriteRenderer* island = t->IslandRenderer.Get();
            bool islandShown = island && island->Object().ActiveInHierarchy() && island->GetSprite();
            tiles.push_back(
                {{"x", x},
                 {"y", y},
                 {"type", ToString(t->Type)},
                 {"contents", ToString(t->Contents)},
                 {"difficulty", t->Difficulty},
                 {"skulls", t->ShownSkulls()},
                 {"chest", t->Chest && t->Chest->ActiveSelf()},
                 {"island", islandShown ? nlohmann::json(island->GetSprite()->Name()) : nlohmann::json()},
                 {"walkable", t->NavModifier && t->NavModifier->Area == engine::NavModifier::k_Walkable}});
        }
    state["tiles"] = std::move(tiles);
}

}  // namespace

void RegisterGame(engine::Engine& engine) {
    ExtensionTools::s_rng.Seed(engine.Seed());
    engine.RegisterScene(k_FirstScene, BuildGameScene);
    engine.GetReport().SetStateProvider("game", FillGameState);
    RegisterBootScene(engine);
}

}  // namespace skerry
