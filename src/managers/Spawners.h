// A small component of the game scene that the troop manager's design keeps beside it.
#pragma once

#include "engine/Component.h"
#include "engine/Prefab.h"
#include "engine/Ref.h"
#include "engine/Tasks.h"
#include "game/AgentData.h"
#include "game/GameContext.h"

namespace skerry {

// Its one operation spawns nothing: it waits a moment and ends.
class Spawners : public engine::Component {
public:
    static constexpr Published<Spawners, &GamePart::Spawns> s_Instance{};
    engine::PrefabRef _agentTemplate;
    engine::Ref<engine::SceneObject> _spawnPos;
    void SpawnFromHole(const AgentData& data, bool isPlayer);

protected:
    void OnCreate() override { s_Instance = this; }

private:
    engine::Task SpawnFromHoleCR();
};

}  // namespace skerry
