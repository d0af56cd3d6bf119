// Game start, the state machine's writes, and the end of a game.
#include "managers/GameManager.h"

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/render/RenderTweens.h"
#include "game/GameScenes.h"
#include "game/MapTemplate.h"
#include "managers/AgentManager.h"
#include "managers/FXManager.h"
#include "managers/ResourcesManager.h"
#include "managers/SoundManager.h"
#include "util/ExtensionTools.h"
#include "util/PauseStatus.h"

namespace skerry {

engine::Ref<GameManager> GameManager::s_Instance;
engine::Ref<engine::Camera> GameManager::s_MainCamera;
GameState GameManager::s_GameState = GameState::Init;
std::shared_ptr<PlayerInfo> GameManager::s_Player;
int32_t GameManager::s_MapCount = 0;

void GameManager::SetGameState(GameState state) {
    s_GameState = state;
    if (engine::Engine* e = engine::Engine::Current())
        e->GetReport().LogEvent("state", {{"value", ToString(state)}});
}

void GameManager::OnCreate() {
    engine::Engine& e = *engine::Engine::Current();
    e.GetTime().SetTargetFrameRate(30);
    s_Instance = this;
    s_MainCamera = engine::Camera::Main();
    s_MapCount = 0;
    if (engine::Label* label = CoinLabel.Get())
        if (engine::SceneObject* counter = label->Object().Parent()) counter->SetActive(false);
    if ((!SoundManager::s_Instance || !ResourcesManager::s_Instance || !FXManager::s_Instance) &&
        DontDestroyTemplate)
        e.Instantiate(*DontDestroyTemplate);
}

void GameManager::OnFirstFrame() {
    engine::Engine::Current()->StartTask(Object(), GameStart());
}

engine::Task GameManager::GameStart() {
    PauseStatus::UnPause();
    if (!Map) co_await engine::Engine::Current()->StartTask(Object(), LoadMap());
    if (!Map) co_return;  // the loader has said why; there is no map to play on
    s_Player = std::make_shared<PlayerInfo>();
    engine::Label* label = CoinLabel.Get();
    if (label)
        if (engine::SceneObject* counter = label->Object().Parent()) counter->SetActive(true);
    s_Player->SoftCoins = 30;
    if (label) label->Text = std::to_string(s_Player->SoftCoins);
    Init();
}

engine::Task GameManager::LoadMap() {
    engine::Engine& e = *engine::Engine::Current();
    auto request = e.GetAssets().LoadAsync<MapTemplate>(s_MapCount == 0 ? "Map/Map_Start" : "Map/Map");
    co_await *request;
    std::shared_ptr<MapTemplate> loaded = request->Asset();
    if (!loaded) co_return;
    engine::SceneObject& clone = e.Instantiate(*loaded->Template, Object());
    Map = clone.GetComponent<skerry::Map>();
}

void GameManager::Init() {
    SetGameState(GameState::Init);
    if (AgentManager::s_Instance) AgentManager::s_Instance->Init();
    Map->Init([this] {
        Draw();
        SetGameState(GameState::Explore);
    });
}

void GameManager::AddSoftCoin(int qty) {
    engine::Engine& e = *engine::Engine::Current();
    e.GetReport().LogEvent("coin", {{"qty", qty}});
    if (!s_Player) return;
    s_Player->SoftCoins += qty;
    if (engine::Label* label = CoinLabel.Get())
        ExtensionTools::AnimateNumberLabel(s_Player->SoftCoins, *label, 0.5f);
}

engine::Task GameManager::GameoverTask(bool win) {
    co_await engine::WaitSeconds{1.0f};
    if (skerry::GameOverPanel* panel = GameOverPanel.Get()) panel->Open(win);
}

void GameManager::ResetCamera() {
    engine::Engine& e = *engine::Engine::Current();
    if (engine::Camera* cam = s_MainCamera.Get()) {
        e.Tweens().Move(cam->Object(), {0, 10, 0}, 0.3f);
        engine::TweenOrthoSize(e.Tweens(), *cam, 7.0f, 0.3f);
    }
    if (AgentManager* m = AgentManager::s_Instance.Get()) {
        for (auto& ref : m->Agents) {
            Agent* a = ref.Get();
            if (!a) continue;
            float s = a->Data.Scale * Agent::k_BaseScaleX;
            // Keeps the side the troop faces; a troop still growing in (x scale 0) faces +x.
            float x = a->Object().LocalScale().x >= 0 ? s : -s;
            e.Tweens().Scale(a->Object(), {x, s, s}, 0.1f);
        }
    }
}

void GameManager::SetAspectRatio() {
    engine::Camera* cam = s_MainCamera.Get();
    if (!cam) return;
    float a = static_cast<float>(cam->PixelWidth()) / static_cast<float>(cam->PixelHeight());
    constexpr float k_bananaAspect = 0.3611738f;
    constexpr float k_tabletAspect = 0.8f;
    if (a >= k_tabletAspect)
        cam->OrthographicSize = k_tabletOrtho;
    else if (a > k_bananaAspect)
        cam->OrthographicSize = k_BananaOrtho - (k_BananaOrtho - k_tabletOrtho) * (a - k_bananaAspect) /
                                                    (k_tabletAspect - k_bananaAspect);
    else if (a <= k_bananaAspect)
        cam->OrthographicSize = k_BananaOrtho;
    // A zero-sized screen gives NaN and leaves the size as it is.
    cam->Object().SetPosition({0, 10, 0});
}

void GameManager::ExitGame() {
    engine::Engine& e = *engine::Engine::Current();
    e.GetTime().SetTimeScale(1);
    PauseStatus::UnPause();
    e.LoadScene(k_FirstScene);
}

}  // namespace skerry
