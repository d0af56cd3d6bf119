// The game's scenes: the objects a new game is built from.
#include "game/GameScenes.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiRect.h"
#include "game/BootScene.h"
#include "game/GameContext.h"
#include "game/GameReport.h"
#include "game/PieceTemplate.h"
#include "game/SeaWaves.h"
#include "game/ZoneEffect.h"
#include "managers/AgentManager.h"
#include "managers/DeadEndWatch.h"
#include "managers/GameManager.h"
#include "managers/ModelLoader.h"
#include "managers/PersistentObject.h"
#include "managers/ProjectileManager.h"
#include "managers/SoundManager.h"
#include "managers/Spawners.h"
#include "ui/FightCounts.h"
#include "ui/FightWidget.h"
#include "ui/FollowWorldPoint.h"
#include "ui/GhostWarning.h"
#include "ui/HoverCard.h"
#include "ui/IslandCounter.h"
#include "ui/PauseMenu.h"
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
    e.SetMainCamera(&cam);
}

struct Hud {
    engine::Label* coinLabel;
    GameOverPanel* gameOver;
    FightWidget* fight;
};

// GCC 12 misreads libstdc++'s inlined string copies here as overlapping (-Wrestrict false positive).
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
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
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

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
        // Beside the slot, not under it: every draw destroys what lies under a slot.
        SceneObject& frame = panel.CreateChild(i == 0 ? "FrameA" : "FrameB");
        frame.SetLocalPosition({xs[i], 0, 0});
        // Round a piece's two cells at the shop's scale and its price under them, clear of the docked ship.
        frame.SetLocalScale({1.09f, 1.09f, 1.09f});
        auto& r = frame.AddComponent<engine::SpriteRenderer>();
        r.SetSprite(Atlas::GetSprite("UI", "shop_slot"));
        r.SortOrder = 26;
        SceneObject& priceObj = canvas.CreateChild(i == 0 ? "PriceA" : "PriceB");
        engine::AddFixedRect(priceObj, {0, 0}, {120, 44}, {0, 0});
        engine::Label& price = MakeLabel(priceObj, 28, engine::Rgba::White());
        auto& follow = priceObj.AddComponent<FollowWorldPoint>();
        follow.Target = &slot;
        follow.ScreenOffset = {0, 64};
        (i == 0 ? shop.slotA : shop.slotB) = &slot;
        (i == 0 ? shop.priceA : shop.priceB) = &price;
    }
    return shop;
}

void BuildGameScene(engine::Engine& e) {
    // A new game: the last one's scene is gone, and so is everything it published.
    GameContext::Of(e).NewGame();
    BuildCamera(e);
    e.CreateObject("Sea").AddComponent<SeaWaves>();
    Hud hud = BuildInterface(e);
    SceneObject& canvas = *e.ActiveScene().FindRoot("Canvas");
    Shop shop = BuildShop(e, canvas);
    BuildSoundToggles(canvas);
    BuildSpeedButton(canvas);
    BuildIslandCounter(canvas);
    BuildGhostWarning(canvas);
    BuildFightCounts(canvas);
    // Over the shop it points at, under the banner and the panel.
    BuildTutorialHand(canvas);
    // Over the game's interface, under the banner and the panel.
    BuildHoverCard(canvas);
    // Both hidden until the game opens them; built last so they draw over everything else.
    hud.fight = &BuildFightWidget(canvas);
    hud.gameOver = &BuildGameOverPanel(canvas);
    BuildPauseMenu(canvas);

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
    e.CreateObject("DeadEndWatch").AddComponent<DeadEndWatch>();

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
    gm.DontDestroyTemplate = MakePersistentObjectTemplate(e);
    // Nothing in the game places zones yet; the template is there for whoever does.
    auto zone = std::make_shared<engine::Prefab>();
    zone->Name = "ZoneEffect";
    zone->Build = [](SceneObject& o) { ZoneEffect::BuildTemplate(o); };
    gm.ZoneEffectTemplate = zone;
    // Checked before the game starts: a broken draw list stops it then.
    if (auto draws = e.GetAssets().Load<DrawList>("Pieces/DrawList")) gm._draws = draws->Draws;
    controller.SetActive(true);
}

}  // namespace

void RegisterGame(engine::Engine& engine) {
    auto context = std::make_unique<GameContext>(engine);
    context->Run().Rng.Seed(engine.Seed());  // ExtensionTools::s_rng
    engine.SetRunContext(std::move(context));
    engine.RegisterScene(k_FirstScene, BuildGameScene);
    // Every button clicks, whichever panel it belongs to (the sound manager drops a second click of
    // the same frame).
    engine.SetOnAnyClick([] {
        if (SoundManager* sm = SoundManager::s_Instance.Get()) sm->Play("Button_Press", 1, 1);
    });
    engine.GetReport().SetStateProvider("game",
                                        [&engine](nlohmann::json& state) { FillGameState(engine, state); });
    RegisterBootScene(engine);
}

}  // namespace skerry
