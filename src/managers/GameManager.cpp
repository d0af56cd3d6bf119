// Game start, the state machine's writes, and the end of a game.
#include "managers/GameManager.h"

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "game/GameScenes.h"
#include "game/MapTemplate.h"
#include "managers/AgentManager.h"
#include "managers/FXManager.h"
#include "managers/SoundManager.h"
#include "util/PauseStatus.h"

namespace skerry {

engine::Ref<GameManager> GameManager::s_Instance;
engine::Ref<engine::Camera> GameManager::s_MainCamera;
GameState GameManager::s_GameState = GameState::Init;
std::shared_ptr<PlayerInfo> GameManager::s_Player;
int32_t GameManager::s_MapCount = 0;

void GameManager::SetGameState(GameState state) {
    s_GameState = state;
    if (engine::Engine* e = engine::Engine::Current()) e->GetReport().LogEvent("state", {{"value", ToString(state)}});
}

void GameManager::OnCreate() {
    engine::Engine& e = *engine::Engine::Current();
    e.GetTime().SetTargetFrameRate(30);
    s_Instance = this;
    s_MainCamera = engine::Camera::Main();
    s_MapCount = 0;
    if (engine::Label* label = CoinLabel.Get())
        if (engine::SceneObject* counter = label->Object().Parent()) counter->SetActive(false);
    // The reward fly-out manager joins this check when it exists.
    if ((!SoundManager::s_Instance || !FXManager::s_Instance) && DontDestroyTemplate) e.Instantiate(*DontDestroyTemplate);
}

void GameManager::OnFirstFrame() { engine::Engine::Current()->StartTask(Object(), GameStart()); }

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

void GameManager::ExitGame() {
    engine::Engine& e = *engine::Engine::Current();
    e.GetTime().SetTimeScale(1);
    PauseStatus::UnPause();
    e.LoadScene(k_FirstScene);
}

}  // namespace skerry
