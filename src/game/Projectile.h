// A ranged troop's shot in flight: launch, the arced or straight path, the hit and the return to its pool.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "game/AgentData.h"
#include "game/Targetable.h"

namespace skerry {

// Flies from its launch point to its target in exactly LifeTime seconds of combat, following the target
// while it stays valid, and hits it on arrival. A pooled object: inactive until Setup, given back by Die.
class Projectile : public engine::Component {
public:
    // Sort orders above every troop, so a shot is never hidden behind the troop it flies past.
    static constexpr int k_SkinOrder = 400;
    static constexpr int k_TrailOrder = 399;
    // Closer than this to the target point (world units) counts as arrived.
    static constexpr float k_HitDistance = 0.2f;

    engine::Ref<engine::SpriteRenderer> Skin;
    engine::Ref<engine::SceneObject> SkinParent;
    engine::Ref<engine::SpriteRenderer> Trail;
    // True from Setup until Die.
    bool IsActive = false;
    // Shot by a player troop.
    bool IsPlayer = false;

    // Launches this (inactive, pooled) projectile from `spawnPos` at `target` (may be null): sets its
    // sprite, scale and trail colour from `info` and activates it. Flight starts on the next frame.
    void Setup(const ProjectileInfo& info, bool isPlayer, engine::Vec3 spawnPos, Targetable* target);
    // The target may still be hit: it exists, is the same troop it was at launch (a pooled troop that
    // died and came back is another troop), is active, targetable and of the other side.
    bool HasValidTarget() const;
    // Ends the flight: leaves the manager's list, deactivates (back to the pool), and a magic shot
    // explodes where it is.
    void Die();

    const ProjectileInfo& Info() const { return _projectileInfo; }
    Targetable* Target() const { return _target.Get(); }
    // Seconds of combat flown since launch.
    float Lifetime() const { return _lifetime; }

    // Builds the projectile template under `o`: Projectile, skin holder with its skin, and the trail.
    static Projectile& BuildTemplate(engine::SceneObject& o);

protected:
    void OnFrame() override;

private:
    std::shared_ptr<const engine::Sprite> _arrow;
    std::shared_ptr<const engine::Sprite> _magic;
    ProjectileInfo _projectileInfo;
    engine::Ref<Targetable> _target;
    uint32_t _targetEpoch = 0;
    engine::Vec3 _startPos;
    engine::Vec3 _targetPos;
    float _lifetime = 0;
};

}  // namespace skerry
