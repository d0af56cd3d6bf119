// Launches the ranged troops' shots.
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "game/AgentData.h"

namespace skerry {

class Targetable;

// The shots themselves arrive with the projectiles' work; until then a launch shows nothing.
class ProjectileManager : public engine::Component {
public:
    static engine::Ref<ProjectileManager> s_Instance;
    void Spawn(const ProjectileInfo& /*info*/, bool /*isPlayer*/, engine::Vec3 /*spawnPos*/,
               Targetable* /*target*/) {}

protected:
    void OnCreate() override { s_Instance = this; }
};

}  // namespace skerry
