// The projectile manager: the pool at creation, launching and the list of shots in flight.
#include "managers/ProjectileManager.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/SceneObject.h"

namespace skerry {

// Takes shots from the pool, sets them up and keeps them listed until NotifyDeath takes them off.
// The list holds references only, and removing a shot from it does not hand the shot back to the
// pool.
void ProjectileManager::OnCreate() {
    s_Instance = this;
    if (PoolProjectile* pool = Pool.Get()) pool->Setup(PoolProjectile::k_InitialPoolCount);
}

Projectile* ProjectileManager::Spawn(const ProjectileInfo& info, bool isPlayer, engine::Vec3 spawnPos,
                                     Targetable* target) {
    PoolProjectile* pool = Pool.Get();
    Projectile* p = pool ? pool->Retrieve() : nullptr;
    if (!p) return nullptr;
    p->Setup(info, isPlayer, spawnPos, target);
    Projectiles.emplace_back(p);
    GetEngine().GetReport().LogEvent(
        "shot", {{"type", info.Type == ProjectileType::Magic ? "Magic" : "Arrow"}, {"isPlayer", isPlayer}});
    return p;
}

void ProjectileManager::NotifyDeath(Projectile& p) {
    // A second call for the same shot finds nothing to erase. Erasing shifts the later entries, so
    // a loop over Projectiles must not keep its iterators across this call.
    auto it = std::find(Projectiles.begin(), Projectiles.end(), engine::Ref<Projectile>(&p));
    if (it != Projectiles.end()) Projectiles.erase(it);
    p.IsActive = false;
}

}  // namespace skerry
