// Launches the ranged troops' shots from its pool and lists the shots in flight.
#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "game/AgentData.h"
#include "game/GameContext.h"
#include "game/Projectile.h"
#include "game/pools/PoolProjectile.h"

namespace skerry {

class Targetable;

class ProjectileManager : public engine::Component {
public:
    static constexpr Published<ProjectileManager, &GamePart::Projectiles> s_Instance{};

    // Set before the manager's object is first activated: its creation hook fills it.
    engine::Ref<PoolProjectile> Pool;
    // The shots in flight, in launch order.
    std::vector<engine::Ref<Projectile>> Projectiles;

    // Launches a shot carrying a copy of `info` from `spawnPos` at `target` (may be null) and lists it.
    // Null, and nothing launched, when the pool hands out nothing.
    Projectile* Spawn(const ProjectileInfo& info, bool isPlayer, engine::Vec3 spawnPos, Targetable* target);
    // Takes `p` off the list and marks it no longer flying; Projectile::Die calls it.
    void NotifyDeath(Projectile& p);

protected:
    void OnCreate() override;
};

}  // namespace skerry
