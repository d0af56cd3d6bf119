// A troop of either side: set-up, per-frame behaviour, targeting, attack, damage, death, level-up and
// its walking over the navigation mesh.
#pragma once

#include <memory>

#include "engine/NavAgent.h"
#include "engine/Ref.h"
#include "engine/SphereCollider.h"
#include "engine/Tasks.h"
#include "engine/Tween.h"
#include "engine/render/ShaderParams.h"
#include "engine/render/SortGroup.h"
#include "game/AgentData.h"
#include "game/Targetable.h"

namespace engine {
class ModelAnimator;
}

namespace skerry {

enum class TroopState : int32_t { Spawn = 0, Idle = 1, Move = 2, Attack = 3, Die = 4 };
const char* ToString(TroopState s);

class HealthBar;

class Agent : public Targetable {
public:
    static constexpr float k_BaseScaleX = 0.4f;
    // How far the enemies' draw orders lie above the squad's: about the map's whole depth, and below
    // the health bars (HealthBar::k_SortOrder).
    static constexpr int k_EnemyDrawAbove = 120;

    AgentData Data;
    bool MovingToShip() const { return _movingToShip; }

    engine::Ref<engine::SphereCollider> _collider;
    engine::Ref<engine::NavAgent> _agent;
    engine::Ref<engine::SceneObject> _modelParent;
    // The bar over its head once it has been hit.
    engine::Ref<HealthBar> Bar;
    TroopState _state = TroopState::Spawn;
    engine::Ref<engine::SortGroup> _sortGroup;
    std::shared_ptr<engine::ShaderParams> _block;
    engine::Ref<engine::ModelAnimator> _animator;
    ProjectileInfo _projectileInfo;
    engine::Vec3 _destination;
    float _pathDistance = 0;
    engine::Ref<engine::Tween> _attackSequence;
    float _attackElapsed = 0;
    bool _movingFromShip = false;
    // Where a troop that came off the ship walks once ashore: the map's start point, unless the troop
    // manager gives it a place in the line it forms there.
    engine::Vec3 _shorePlace;
    float FacingDirection = -1;
    float flipDeadZone = 0.06f;
    float flipCooldown = 0.075f;
    float _lastFlipTime = -999;
    engine::TaskHandle _destinationCR;

    // (Re)makes this troop a troop of `data`'s kind at `spawnPos`; see the troop manager for the flags.
    void Setup(const AgentData& data, bool isPlayer, engine::Vec3 spawnPos, bool enableAgent, bool fromShip);
    void EnableAgent();
    // One frame of behaviour; does nothing for an inactive or dead troop.
    void DoUpdate();
    bool TakeDamage(int dmg) override;
    void ClearTarget() override;
    void Die();
    // Leaves the game at once: no animation, no effect, no reward.
    void Remove();
    // First-level troops become the next kind.
    void LevelUp();
    // Tweens the troop to `size` on all three axes over `duration` s (default ease). Every step puts the
    // x scale on the side FacingDirection names, so a turn made while it runs is kept, not undone.
    engine::Tween& ScaleTo(float size, float duration);

    // Sends the troop to `pos` (at its own height); `movingToShip` makes arrival board the ship;
    // `updateTotalDist` measures the new path as the yardstick for giving up its last quarter.
    void SetDestination(engine::Vec3 pos, bool movingToShip, bool updateTotalDist);
    void CloneDestination(const Agent& other);
    // The navigation agent's current destination.
    engine::Vec3 Destination() const;
    TroopState State() const { return _state; }
    // The draw order of this troop's model standing at depth `z` (world z, up the screen).
    int SortOrderAt(float z) const;
    Targetable* Target() const { return _target.Get(); }

    // Builds the troop template of the pool under `o`: Agent, overlap collider, navigation agent and
    // model holder.
    static Agent& BuildTemplate(engine::SceneObject& o);

private:
    void FindTarget();
    // The nearest of `troops` that can be targeted from this troop's side, or null.
    Targetable* Nearest(const std::vector<engine::Ref<Agent>>& troops) const;
    bool CheckAttackRange() const;
    void CheckState();
    void DoAttack(float delta);
    void DoRotate();
    void DoMove();
    // SetDestination(pos, false, true) for a moving target: re-plans only when the target has moved far
    // or the path no longer holds.
    void Chase(engine::Vec3 pos);
    engine::Task SetDestinationCR(bool updateTotalDist);
    void SetMoveFlag(bool moving);
    void Trigger(const char* name);

    bool _movingToShip = false;
};

}  // namespace skerry
