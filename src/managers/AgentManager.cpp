// The troop manager and its watch over the lists.
#include "managers/AgentManager.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/NavMeshSurface.h"
#include "engine/SceneObject.h"
#include "managers/GameManager.h"
#include "managers/SoundManager.h"

namespace skerry {

namespace {

// Between two troops waiting in line off the ship: a little more than a troop's width (its navigation
// radius is 0.14), so that none presses on the one ahead and the line stands still.
constexpr float k_ShoreSpacing = 0.35f;

// The place of the `index`-th troop off the ship: the first at the map's start point, each later one a
// step behind the one before, back towards `landing`, where they come ashore.
engine::Vec3 ShorePlace(engine::Vec3 landing, size_t index) {
    GameManager* gm = GameManager::s_Instance.Get();
    engine::Vec3 start = gm && gm->Map ? gm->Map->StartPosition : landing;
    engine::Vec3 back{landing.x - start.x, 0, landing.z - start.z};
    float length = back.Magnitude();
    if (length < 1e-4f) return start;
    return start + back * (k_ShoreSpacing * static_cast<float>(index) / length);
}

// Takes out one entry at most and keeps the order of the rest; a troop that is not found leaves
// the list as it is.
void EraseFirst(std::vector<engine::Ref<Agent>>& list, const engine::Ref<Agent>& troop) {
    auto it = std::find(list.begin(), list.end(), troop);
    if (it != list.end()) list.erase(it);
}
}  // namespace

void AgentManager::OnCreate() {
    s_Instance = this;
    engine::NavMeshSurface::SetPathfindingIterationsPerFrame(500);
    engine::NavMeshSurface::SetAvoidancePredictionTime(5.0f);
    if (PoolAgent* pool = Pool.Get()) pool->Setup(PoolAgent::k_InitialPoolCount);
    AgentsPlayer.clear();
    AgentsOpp.clear();
    Agents.clear();
    AgentsToRemove.clear();
}

int AgentManager::Standing(bool player) const {
    int n = 0;
    for (const engine::Ref<Agent>& ref : player ? AgentsPlayer : AgentsOpp)
        if (const Agent* a = ref.Get(); a && !a->IsDead() && a->State() != TroopState::Die) ++n;
    return n;
}

void AgentManager::Init() {
    GameManager* gm = GameManager::s_Instance.Get();
    const Map* map = gm ? gm->Map.Get() : nullptr;
    if (const AgentData* boss = AgentData::Find(AgentType::EnemyBoss))
        Boss = Spawn(*boss, false, map ? map->BossPosition : engine::Vec3{0, 0, 2.5f}, false, false, false);
}

void AgentManager::PlaceBossOnMesh() {
    Agent* boss = Boss.Get();
    engine::NavAgent* nav = boss ? boss->_agent.Get() : nullptr;
    if (!nav || !nav->Enabled() || nav->IsOnNavMesh()) return;
    // Set up before the mesh existed, the agent found no ground; it only looks again when switched on.
    nav->SetEnabled(false);
    nav->SetEnabled(true);
}

void AgentManager::OnFrame() {
    // The loop goes by index and reads the size again each round, because an update that spawns a
    // troop may grow the list and would invalidate iterators.
    for (size_t i = 0; i < Agents.size(); ++i)
        if (Agent* a = Agents[i].Get(); a && a->IsActive && a->Health > 0) a->DoUpdate();
}

void AgentManager::OnLateFrame() {
    if (GameManager::s_GameState == GameState::Init) return;
    for (const Removal& r : AgentsToRemove) {
        if (r.WasInAgents) EraseFirst(Agents, r.Troop);
        if (r.WasInSide) EraseFirst(r.WasPlayer ? AgentsPlayer : AgentsOpp, r.Troop);
    }
    AgentsToRemove.clear();
    // What the lists show, for the game controller to decide on; the loss first, so that a frame that
    // empties both sides ends the game lost.
    GameManager* gm = GameManager::s_Instance.Get();
    if (!gm) return;
    if (AgentsPlayer.empty()) gm->Lose(nullptr);
    if (AgentsOpp.empty()) gm->EnemiesGone();
}

void AgentManager::QueueRemoval(Agent& troop, bool wasPlayer) {
    engine::Ref<Agent> ref(&troop);
    auto listed = [&ref](const std::vector<engine::Ref<Agent>>& list) {
        return std::find(list.begin(), list.end(), ref) != list.end();
    };
    // Only queues and leaves the lists untouched, so a troop dying while OnFrame walks Agents
    // shifts no entries under the loop.
    AgentsToRemove.push_back({ref, wasPlayer, listed(Agents), listed(wasPlayer ? AgentsPlayer : AgentsOpp)});
}

Agent* AgentManager::Spawn(const AgentData& data, bool isPlayer, engine::Vec3 spawnPos, bool addToAgents,
                           bool enableAgent, bool fromShip) {
    PoolAgent* pool = Pool.Get();
    Agent* troop = pool ? pool->Retrieve() : nullptr;
    if (!troop) return nullptr;
    troop->Setup(data, isPlayer, spawnPos, enableAgent, fromShip);
    if (addToAgents) {
        if (SoundManager* sound = SoundManager::s_Instance.Get()) sound->Play("plop1", 0.5f, 1.2f);
        Agents.emplace_back(troop);
        (isPlayer ? AgentsPlayer : AgentsOpp).emplace_back(troop);
    }
    GetEngine().GetReport().LogEvent("spawn", {{"id", troop->Object().Id()},
                                               {"type", ToString(data.Type)},
                                               {"isPlayer", isPlayer},
                                               {"listed", addToAgents}});
    return troop;
}

void AgentManager::SetDestination(engine::Vec3 pos, bool movingToShip) {
    // Boarding is the last walk of a won game; nothing sends the squad elsewhere after it.
    if (!movingToShip && GameManager::s_GameState == GameState::GameOver) return;
    for (size_t i = 0; i < AgentsPlayer.size(); ++i)
        if (Agent* a = AgentsPlayer[i].Get()) a->SetDestination(pos, movingToShip, true);
}

void AgentManager::SpawnFromShip(engine::Vec3 spawnPos) {
    GetEngine().StartTask(Object(), SpawnFromShipCR(spawnPos));
}

engine::Task AgentManager::SpawnFromShipCR(engine::Vec3 spawnPos) {
    // The squad waits ashore in a line, in the order it landed, as it walks up from the ship. Sent to
    // points of their own around the start, a troop that landed later walked round the ones standing
    // there whenever its point lay beyond them: a squad that had waited set off with its archer in front
    // and lost it in the first fight, one sent on at once never did.
    size_t landed = 0;
    for (AgentType kind : _startAgents) {
        if (const AgentData* record = AgentData::Find(kind))
            if (Agent* troop = Spawn(*record, true, spawnPos, true, false, true))
                troop->_shorePlace = ShorePlace(spawnPos, landed++);
        co_await engine::WaitSeconds{0.3f};
    }
}

void AgentManager::EnterShip(Agent& a) {
    Agent* troop = &a;
    // The troop stays active, and so updated, until the 0.1 s shrink is complete. It is not queued
    // for removal, so a squad that is aboard does not leave AgentsPlayer empty and lose the game.
    GetEngine().Tweens().Scale(a.Object(), {0, 0, 0}, 0.1f).OnComplete([troop] {
        if (SoundManager* sound = SoundManager::s_Instance.Get()) sound->Play("plop1", 0.5f, 0.8f);
        troop->Object().SetActive(false);
        troop->IsActive = false;
    });
}

void AgentManager::ActivateBoss() {
    // A second call (a boss island read twice) would list the boss twice, and one death would then
    // leave it listed: the fight could never end.
    if (!Boss || std::find(Agents.begin(), Agents.end(), Boss) != Agents.end()) return;
    Agents.push_back(Boss);
    AgentsOpp.push_back(Boss);
}

void AgentManager::SpawnFromHole(const AgentData& data, bool isPlayer, engine::Vec3 spawnPos) {
    // Scatters the troop on the ground plane, dropping the random height: with r = (0.6, 0.3,
    // -0.4) a hole at (2, 1, 3) gives (2.3, 0, 2.8).
    engine::Vec3 r = GetEngine().Rng().InsideUnitSphere();
    Spawn(data, isPlayer, {spawnPos.x + 0.5f * r.x, 0, spawnPos.z + 0.5f * r.z}, true, true, false);
}

}  // namespace skerry
