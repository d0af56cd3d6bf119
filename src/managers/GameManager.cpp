// Game start, the rules that decide a game (every write of its state), and the end of a game.
#include "managers/GameManager.h"

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/Settings.h"
#include "engine/render/RenderTweens.h"
#include "game/GameScenes.h"
#include "game/IslandRun.h"
#include "game/MapTemplate.h"
#include "game/PieceTemplate.h"
#include "managers/AgentManager.h"
#include "managers/FXManager.h"
#include "managers/ResourcesManager.h"
#include "managers/SoundManager.h"
#include "util/ExtensionTools.h"
#include "util/PauseStatus.h"

#include <algorithm>
#include <cmath>

namespace skerry {

void GameManager::SetGameState(GameState state) {
    // The state is written even without an instance; only the report entry needs the engine.
    s_GameState = state;
    if (engine::Engine* e = s_Instance ? s_Instance->Object().GetEngine() : nullptr)
        e->GetReport().LogEvent("state", {{"value", ToString(state)}});
}

void GameManager::OnCreate() {
    engine::Engine& e = GetEngine();
    e.GetTime().SetTargetFrameRate(30);
    s_Instance = this;
    // Until the game start has built the map and filled the purse, the screen keeps showing what it
    // showed (the boot screen, the last game's panel): no frame of a half-built scene.
    e.HoldPicture(true);
    // A new game starts in Init, also after a Restart or a Retry: what read the last game's state until
    // this one's start (the troop watch, seeing no troops yet) would end it before it begins. The start
    // value of a game, as at the program's start, not a step of it: the game start reports its Init.
    s_GameState = GameState::Init;
    // The map count is not reset here: it carries the run from one game to the next (RecordResult).
    if (engine::Label* label = CoinLabel.Get())
        if (engine::SceneObject* counter = label->Object().Parent()) counter->SetActive(false);
    if ((!SoundManager::s_Instance || !ResourcesManager::s_Instance || !FXManager::s_Instance) &&
        DontDestroyTemplate)
        e.Instantiate(*DontDestroyTemplate);
}

void GameManager::OnFirstFrame() {
    GetEngine().StartTask(Object(), GameStart());
}

engine::Task GameManager::GameStart() {
    PauseStatus::UnPause();
    if (!Map) co_await GetEngine().StartTask(Object(), LoadMap());
    if (!Map) {
        // The loader has said why; there is no map to play on, and the screen shows what there is.
        GetEngine().HoldPicture(false);
        co_return;
    }
    s_Player = std::make_shared<PlayerInfo>();
    engine::Label* label = CoinLabel.Get();
    if (label)
        if (engine::SceneObject* counter = label->Object().Parent()) counter->SetActive(true);
    s_Player->SoftCoins = 30;
    if (label) label->Text = std::to_string(s_Player->SoftCoins);
    Init();
    // Built: the map with its tiles dressed, the purse on the counter.
    GetEngine().HoldPicture(false);
}

void GameManager::OnDestroy() {
    GetEngine().HoldPicture(false);
}

engine::Task GameManager::LoadMap() {
    engine::Engine& e = GetEngine();
    int32_t count = s_MapCount;
    std::shared_ptr<IslandRun> run = e.GetAssets().Load<IslandRun>(IslandRun::k_Path);
    if (!run) co_return;  // the loader has said why
    IslandRun::Entry island = s_MapOverride->empty() ? run->At(count) : IslandRun::Entry{s_MapOverride, 0};
    auto request = e.GetAssets().LoadAsync<MapTemplate>(island.Map);
    co_await *request;
    std::shared_ptr<MapTemplate> loaded = request->Asset();
    if (!loaded) co_return;
    engine::SceneObject& clone = e.Instantiate(*loaded->Template, Object());
    // Before Map.Init, which shows each island's skulls from its difficulty.
    for (Tile* t : clone.GetComponentsInChildren<Tile>(true))
        if (t->Contents == TileContents::enemies)
            t->Difficulty = run->Difficulty(t->Difficulty, island.Raise);
    Map = clone.GetComponent<skerry::Map>();
    _loadedMap = island.Map;
    // The shop sells what this map asks for; checked with the map before the game starts.
    if (auto draws = e.GetAssets().Load<DrawList>("Pieces/" + loaded->DrawList)) _draws = draws->Draws;
}

void GameManager::RecordResult(bool win, engine::Settings& settings) {
    if (!win) {
        s_MapCount = 0;
        return;
    }
    ++s_MapCount;
    // Stored only when beaten: with a best run of 3, the third win in a row writes nothing and the
    // fourth stores 4. A loss does not touch it.
    if (s_MapCount > settings.GetInt(k_BestRunKey, 0)) settings.SetInt(k_BestRunKey, s_MapCount);
}

void GameManager::Init() {
    // The order matters. In the Init state AgentManager::OnLateFrame skips its checks, so the
    // still empty player list does not end the game. The boss is spawned before the map has built
    // its mesh, which is why it is put on the mesh after Map->Init.
    SetGameState(GameState::Init);
    if (AgentManager::s_Instance) AgentManager::s_Instance->Init();
    Map->Init([this] {
        Draw();
        SetGameState(GameState::Explore);
    });
    if (AgentManager::s_Instance) AgentManager::s_Instance->PlaceBossOnMesh();  // the map built the mesh
}

void GameManager::AddSoftCoin(int qty) {
    engine::Engine& e = GetEngine();
    e.GetReport().LogEvent("coin", {{"qty", qty}});
    // Before the game start has made a purse, the amount is reported but not added.
    if (!s_Player) return;
    s_Player->SoftCoins += qty;
    if (engine::Label* label = CoinLabel.Get())
        ExtensionTools::AnimateNumberLabel(s_Player->SoftCoins, *label, 0.5f);
}

engine::Task GameManager::GameoverTask(bool win) {
    co_await engine::WaitSeconds{1.0f};
    OpenGameOverPanel(win, nullptr);
}

// ---- the rules of a game

bool GameManager::MayAct(const Tile& tile) const {
    if (s_GameState == GameState::GameOver) return false;
    return tile.IsExit() || !Map || !Map->ExitRevealed();
}

void GameManager::EnemiesFound(int32_t placement) {
    GetEngine().Delay(this, 2.0f, [this, placement] { BeginFight(placement); });
}

void GameManager::BeginFight(int32_t placement) {
    // A game already won or lost stays decided: an exit revealed in the same placement has the last
    // word, whatever this fight does.
    if (s_GameState != GameState::GameOver) {
        SetGameState(GameState::Combat);
        if (skerry::FightWidget* banner = FightWidget.Get())
            banner->Animate(skerry::FightWidget::k_FightStartHold, nullptr);
    }
    DrawForPlacement(placement);
}

void GameManager::ChestOpened(int32_t placement) {
    DrawForPlacement(placement);
    GetEngine().Delay(this, 2.0f, [this] { ResetCamera(); });
}

void GameManager::ExitReached(bool right) {
    if (s_GameState == GameState::GameOver) return;
    AgentManager* agents = AgentManager::s_Instance.Get();
    if (agents && Map) agents->SetDestination(right ? Map->ExitRightPosition : Map->ExitLeftPosition, true);
    Win();
}

void GameManager::Win() {
    SetGameState(GameState::GameOver);
    GetEngine().Delay(this, 5.0f, [this] { OpenGameOverPanel(true, nullptr); });
}

void GameManager::Lose(const char* reason) {
    if (s_GameState == GameState::GameOver) return;
    SetGameState(GameState::GameOver);
    GetEngine().Delay(this, 1.0f, [this, reason] {
        // Written again with the panel, whatever the second between has done.
        SetGameState(GameState::GameOver);
        OpenGameOverPanel(false, reason);
    });
}

void GameManager::EnemiesGone() {
    if (s_GameState != GameState::Combat) return;
    SetGameState(GameState::Explore);
    GetEngine().Delay(this, 2.0f, [this] { ResetCamera(); });
}

void GameManager::OpenGameOverPanel(bool win, const char* reason) {
    if (skerry::GameOverPanel* panel = GameOverPanel.Get()) panel->Open(win, reason);
}

void GameManager::ResetCamera() {
    engine::Engine& e = GetEngine();
    if (engine::Camera* cam = s_MainCamera.Get()) {
        e.Tweens().Move(cam->Object(), k_WholeMapPosition, 0.3f);
        engine::TweenOrthoSize(e.Tweens(), *cam, k_WholeMapOrtho, 0.3f);
    }
    if (AgentManager* m = AgentManager::s_Instance.Get()) {
        for (auto& ref : m->Agents) {
            Agent* a = ref.Get();
            if (!a) continue;
            // On the side the troop faces, also if it turns during the tween.
            a->ScaleTo(a->Data.Scale * Agent::k_BaseScaleX, 0.1f);
        }
    }
}

uint64_t GameManager::Wait(const engine::Tracked* owner, float seconds, std::function<void()> fn) {
    engine::DelayedCalls& calls = GetEngine().Calls();
    std::erase_if(_waits, [&calls](uint64_t id) { return !calls.IsPending(id); });
    uint64_t id = GetEngine().Delay(owner, seconds, std::move(fn));
    _waits.push_back(id);
    return id;
}

bool GameManager::Waiting() const {
    if (s_GameState == GameState::GameOver) return false;
    if (s_GameState == GameState::Combat) return true;
    const engine::DelayedCalls& calls = GetEngine().Calls();
    for (uint64_t id : _waits)
        if (calls.IsPending(id)) return true;
    // A close-up (a fight's, a chest's) lasts until the camera is back on the whole map.
    const engine::Camera* cam = s_MainCamera.Get();
    if (!cam) return false;
    const engine::Vec3 d = cam->Object().Position() - k_WholeMapPosition;
    constexpr float k_Rest = 1e-3f;
    return std::abs(cam->OrthographicSize - k_WholeMapOrtho) > k_Rest || std::abs(d.x) > k_Rest ||
           std::abs(d.y) > k_Rest || std::abs(d.z) > k_Rest;
}

void GameManager::SetAspectRatio() {
    engine::Camera* cam = s_MainCamera.Get();
    if (!cam) return;
    float a = static_cast<float>(cam->PixelWidth()) / static_cast<float>(cam->PixelHeight());
    constexpr float k_BananaAspect = 0.3611738f;
    constexpr float k_TabletAspect = 0.8f;
    if (a >= k_TabletAspect)
        cam->OrthographicSize = k_tabletOrtho;
    else if (a > k_BananaAspect)
        cam->OrthographicSize = k_BananaOrtho - (k_BananaOrtho - k_tabletOrtho) * (a - k_BananaAspect) /
                                                    (k_TabletAspect - k_BananaAspect);
    else if (a <= k_BananaAspect)
        cam->OrthographicSize = k_BananaOrtho;
    // A zero-sized screen gives NaN and leaves the size as it is.
    cam->Object().SetPosition({0, 10, 0});
}

void GameManager::ExitGame() {
    engine::Engine& e = GetEngine();
    // GameStart lifts the pause again but does not touch the time scale, so a scale left by the
    // finished game has to be reset here.
    e.GetTime().SetTimeScale(1);
    PauseStatus::UnPause();
    e.LoadScene(k_FirstScene);
}

// ---- the shop

void GameManager::SlideShop(float z) {
    if (engine::SceneObject* shop = ShopTransform.Get()) GetEngine().Tweens().MoveAxis(*shop, 2, z, 0.3f);
}

void GameManager::DrawForPlacement(int32_t placement) {
    // One placement may reach several islands; the player sees one new pair for it, not a pair whose
    // waiting troops are thrown away a moment later.
    if (placement <= _drawnForPlacement || s_GameState == GameState::GameOver) return;
    _drawnForPlacement = placement;
    Draw();
}

void GameManager::CloseShop() {
    // The flag falls at once, not after the slide. DeadEndWatch reads it through ShopOpen, so the
    // pieces still in the slots stop counting as a move from this moment.
    _shopOpen = false;
    SlideShop(-9.0f);
}

void GameManager::Draw() {
    engine::Engine& e = GetEngine();
    AgentManager* agents = AgentManager::s_Instance.Get();
    engine::SceneObject* poolObject = agents && agents->Pool ? &agents->Pool->Object() : nullptr;
    engine::SceneObject* slots[] = {ShopPieceAParent.Get(), ShopPieceBParent.Get()};
    for (engine::SceneObject* slot : slots) {
        if (!slot) continue;
        // Inactive ones too: they would go down with the piece and be lost to the pool.
        for (Agent* waiting : slot->GetComponentsInChildren<Agent>(true)) {
            if (poolObject) waiting->Object().SetParent(poolObject, true);
            waiting->Remove();
        }
    }
    for (engine::SceneObject* slot : slots)
        if (slot)
            for (int i = 0; i < slot->ChildCount(); ++i) slot->Child(i)->Destroy();
    for (auto& zone : ZoneEffectList)
        if (ZoneEffect* z = zone.Get()) z->Object().Destroy();
    ZoneEffectList.clear();
    if (_draws.empty() || !slots[0] || !slots[1]) return;

    if (_drawIndex < 0 || _drawIndex >= static_cast<int32_t>(_draws.size())) _drawIndex = 0;
    const DrawOrder& entry = _draws[static_cast<size_t>(_drawIndex)];
    e.GetReport().LogEvent("draw", {{"index", _drawIndex}});
    Piece* pieces[2] = {nullptr, nullptr};
    const engine::PrefabRef* templates[] = {&entry.PieceA, &entry.PieceB};
    for (int i = 0; i < 2; ++i) {
        if (!*templates[i]) continue;
        engine::SceneObject& clone = e.Instantiate(**templates[i], *slots[i]);
        clone.SetLocalScale({0.8f, 0.8f, 0.8f});
        pieces[i] = clone.GetComponent<Piece>();
        if (pieces[i]) CentreInSlot(*pieces[i]);
    }
    _drawIndex = _drawIndex + 1 >= static_cast<int32_t>(_draws.size()) ? 0 : _drawIndex + 1;
    if (pieces[0]) SetAsSpawn(*pieces[0]);
    if (pieces[1]) SetAsClone(*pieces[1]);
    engine::Label* prices[] = {ShopPieceAPrice.Get(), ShopPieceBPrice.Get()};
    for (int i = 0; i < 2; ++i) {
        if (prices[i]) prices[i]->Text = pieces[i] ? std::to_string(pieces[i]->Price) : "";
        if (pieces[i]) pieces[i]->PriceLabel = prices[i];
    }
    _shopOpen = true;
    SlideShop(-5.5f);
}

void GameManager::CentreInSlot(Piece& piece) {
    // A piece's cells fill only part of its 3 x 3 frame; centred on the frame, an L or a pair would
    // hang over the slot's edge. A little above the middle: the price sits under it.
    constexpr float k_Lift = 0.28f;
    float lo[2] = {1, 1};
    float hi[2] = {-1, -1};
    for (Tile* t : piece.Cells()) {
        const float at[2] = {static_cast<float>(t->Coordinates.X), static_cast<float>(t->Coordinates.Y)};
        for (int k = 0; k < 2; ++k) {
            lo[k] = std::min(lo[k], at[k]);
            hi[k] = std::max(hi[k], at[k]);
        }
    }
    if (lo[0] > hi[0]) return;
    engine::SceneObject& o = piece.Object();
    const float scale = o.LocalScale().x;
    engine::Vec3 p = o.LocalPosition();
    o.SetLocalPosition({p.x - scale * (lo[0] + hi[0]) / 2, p.y, p.z - scale * (lo[1] + hi[1]) / 2 + k_Lift});
}

Piece* GameManager::OfferedPiece(bool slotA) const {
    engine::SceneObject* slot = slotA ? ShopPieceAParent.Get() : ShopPieceBParent.Get();
    // A placed or cleared piece can hang in the slot until its destruction is carried out. Without
    // the pending test it could be returned ahead of the newly drawn one.
    for (int i = 0; slot && i < slot->ChildCount(); ++i)
        if (!slot->Child(i)->IsDestroyPending())
            if (auto* p = slot->Child(i)->GetComponent<Piece>()) return p;
    return nullptr;
}

void GameManager::SetAsSpawn(Piece& p) {
    AgentManager* agents = AgentManager::s_Instance.Get();
    const AgentData* record = AgentData::Find(AgentType::PlayerMelee1);
    std::vector<Agent*> toAdd;
    // At most five troops, fewer if the piece has fewer spots, and none without a manager or
    // record. They are spawned unlisted, so OnFrame does not update them and they do not count as
    // a living squad while they wait in the shop.
    for (size_t i = 0; i < 5 && i < p.SpawnPositions.size() && agents && record; ++i) {
        engine::SceneObject* spot = p.SpawnPositions[i].Get();
        if (!spot) continue;
        Agent* troop = agents->Spawn(*record, true, spot->Position(), false, false, false);
        if (!troop) continue;
        // A waiting troop only rides on the piece: with its navigation on, the crowd would take hold of
        // it as soon as the piece is dragged over land.
        if (engine::NavAgent* nav = troop->_agent.Get()) nav->SetEnabled(false);
        troop->Object().SetParent(spot, true);
        toAdd.push_back(troop);
    }
    // The callback takes its own copy of the list, because toAdd is gone by the time the piece is
    // placed.
    p.OnPlace = [this, toAdd] {
        if (!toAdd.empty()) ActivateAgents(toAdd);
    };
    if (engine::SceneObject* mark = p.x2Text.Get()) mark->SetActive(false);
}

void GameManager::SetAsClone(Piece& p) {
    // Cloning waits for the piece's enter callback, unlike the spawn piece, which acts on being
    // placed.
    p.OnEntityEnter = [this] { CloneAgents(); };
    if (engine::SceneObject* mark = p.x2Text.Get()) mark->SetActive(true);
    for (Tile* t : p.Cells())
        if (engine::SpriteRenderer* island = t->IslandRenderer.Get()) island->Color = p.LandTint();
}

// ---- squads

void GameManager::ActivateAgents(const std::vector<Agent*>& agents) {
    engine::Engine& e = GetEngine();
    AgentManager* manager = AgentManager::s_Instance.Get();
    if (agents.empty() || !manager) return;
    engine::SceneObject* poolObject = manager->Pool ? &manager->Pool->Object() : nullptr;
    float sumX = 0;
    float sumZ = 0;
    for (Agent* a : agents) {
        if (poolObject) a->Object().SetParent(poolObject, true);
        engine::Vec3 at = a->Object().Position();
        sumX += at.x;
        sumZ += at.z;
        float s = a->Data.Scale * Agent::k_BaseScaleX;
        e.Tweens().Scale(a->Object(), s, 0.1f).SetEase(engine::Ease::InQuart);
    }
    float n = static_cast<float>(agents.size());
    engine::Vec3 centre{sumX / n, 0, sumZ / n};
    for (Agent* a : agents) {
        e.Tweens().Move(a->Object(), centre, 0.4f).OnComplete([a] { a->Remove(); });
        if (a->Object().ChildCount() > 0)
            e.Tweens()
                .MoveAxis(*a->Object().Child(0), 2, 1.0f, 0.2f, true)
                .SetLoops(2, engine::LoopType::Yoyo);
    }
    // A copy: by the time the new troop comes, the pool may have handed the first one out again.
    AgentData record = agents.front()->Data;
    e.Delay(this, 0.5f, [this, centre, record] {
        engine::Engine& en = GetEngine();
        if (FXManager* fx = FXManager::s_Instance.Get()) fx->CreateFX(centre);
        AgentManager* m = AgentManager::s_Instance.Get();
        Agent* troop = m ? m->Spawn(record, true, centre, true, true, false) : nullptr;
        if (!troop) return;
        if (SoundManager* sound = SoundManager::s_Instance.Get()) sound->Play("Merge", 0.6f, 1);
        en.GetReport().LogEvent("merge", {{"id", troop->Object().Id()}});
        if (!m->AgentsPlayer.empty())
            if (Agent* first = m->AgentsPlayer.front().Get()) troop->CloneDestination(*first);
    });
}

void GameManager::CloneAgents() {
    engine::Engine& e = GetEngine();
    AgentManager* manager = AgentManager::s_Instance.Get();
    if (!manager) return;
    std::vector<engine::Ref<Agent>> snapshot = manager->AgentsPlayer;
    for (const engine::Ref<Agent>& ref : snapshot) {
        float delay = e.Rng().Range(0.2f, 0.4f);
        e.Delay(this, delay, [this, ref] {
            Agent* source = ref.Get();
            AgentManager* m = AgentManager::s_Instance.Get();
            if (!source || !m) return;
            // Read before spawning: the pool may hand out the source itself if it has fallen.
            AgentData record = source->Data;
            bool isPlayer = source->IsPlayer;
            engine::Vec3 at = source->Object().Position();
            engine::Vec3 heading = source->Destination();
            int sourceId = source->Object().Id();
            Agent* twin = m->Spawn(record, isPlayer, at, true, true, false);
            if (!twin) return;
            twin->SetDestination(heading, twin->MovingToShip(), true);
            engine::Engine& en = GetEngine();
            if (FXManager* fx = FXManager::s_Instance.Get()) fx->CreateFX(twin->Object().Position());
            if (SoundManager* sound = SoundManager::s_Instance.Get()) sound->PlayVaried("Clone", 0.4f, 1);
            en.GetReport().LogEvent("clone", {{"source", sourceId}, {"id", twin->Object().Id()}});
        });
    }
}

}  // namespace skerry
