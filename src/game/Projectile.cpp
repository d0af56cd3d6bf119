// A shot's launch, flight, hit and end.
#include "game/Projectile.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "managers/FXManager.h"
#include "managers/GameManager.h"
#include "managers/ProjectileManager.h"
#include "managers/SoundManager.h"
#include "util/Atlas.h"

namespace skerry {

namespace {

// The turn that points local +z (the top of the shot's picture) along the unit vector `dir`, keeping
// local +y in the vertical plane through `dir` (world up as the up hint).
engine::Quat LookAlong(engine::Vec3 dir) {
    float pitch = std::asin(std::clamp(-dir.y, -1.0f, 1.0f)) * engine::k_RadToDeg;
    float yaw = std::atan2(dir.x, dir.z) * engine::k_RadToDeg;
    return engine::Quat::Euler({pitch, yaw, 0});
}

}  // namespace

void Projectile::Setup(const ProjectileInfo& info, bool isPlayer, engine::Vec3 spawnPos, Targetable* target) {
    engine::SceneObject& o = Object();
    IsPlayer = isPlayer;
    o.SetPosition(spawnPos);
    _target = target;
    _targetEpoch = target ? target->Object().ActivationEpoch() : 0;
    _startPos = spawnPos;
    _projectileInfo = info;
    _targetPos = target ? target->Object().Position() : o.Position();
    _lifetime = 0;
    if (engine::SpriteRenderer* skin = Skin.Get()) {
        skin->SetSprite(info.Type == ProjectileType::Arrow ? _arrow : _magic);
        skin->Object().SetLocalScale({info.Scale, info.Scale, info.Scale});
    }
    if (engine::SpriteRenderer* trail = Trail.Get())
        trail->Color =
            info.Type == ProjectileType::Arrow ? engine::Rgba{1, 1, 1, 1} : engine::Rgba{1, 0, 0, 1};
    // Facing the target from the start, so a first frame drawn never shows the previous flight's turn.
    engine::Vec3 toward = _targetPos - spawnPos;
    o.SetRotation(toward.SqrMagnitude() > 0.0001f ? LookAlong(toward / toward.Magnitude())
                                                  : engine::Quat::Identity());
    o.SetActive(true);
    IsActive = true;
}

bool Projectile::HasValidTarget() const {
    Targetable* t = _target.Get();
    return t && t->Object().ActivationEpoch() == _targetEpoch && t->IsActive && t->IsTargeteable &&
           t->IsPlayer != IsPlayer;
}

void Projectile::OnFrame() {
    if (!IsActive) return;
    // Outside a fight a shot hangs where it is and its clock stops.
    if (GameManager::s_GameState != GameState::Combat) return;
    engine::SceneObject& o = Object();
    _lifetime += GetEngine().GetTime().DeltaTime();
    const float lifeTime = _projectileInfo.LifeTime;
    // The last frame completes the path instead of ending short of it: otherwise whether an arced shot
    // lands would depend on a frame falling into the last sliver of its flight, and an arrow shot down
    // the screen (its bulge against its travel) would never come within reach of its target.
    // A hair of slack: LifeTime summed from float frame steps ends on its own frame, not one later.
    const bool timeUp = _lifetime >= lifeTime - 1e-4f;
    if (HasValidTarget()) _targetPos = _target->Object().Position();
    engine::Vec3 next = _targetPos;
    if (!timeUp) {
        float t = std::clamp(_lifetime / lifeTime, 0.0f, 1.0f);
        // Player shots bulge up the screen (+z), enemy shots down it.
        float arc = 4 * t * (1 - t) * _projectileInfo.Height * (IsPlayer ? 1.0f : -1.0f);
        next = engine::Vec3::Lerp(_startPos, _targetPos, t);
        next.z += arc;
    }
    engine::Vec3 dir = next - o.Position();
    if (dir.SqrMagnitude() > 0.0001f) o.SetRotation(LookAlong(dir / dir.Magnitude()));
    o.SetPosition(next);
    if (timeUp || (next - _targetPos).SqrMagnitude() < k_HitDistance * k_HitDistance) {
        if (HasValidTarget()) {
            Targetable& target = *_target.Get();
            GetEngine().GetReport().LogEvent("hit", {{"id", target.Object().Id()}});
            if (SoundManager* sound = SoundManager::s_Instance.Get())
                sound->PlayVaried("Arrow_Hit", 0.35f,
                                  _projectileInfo.Type == ProjectileType::Magic ? 0.75f : 1);
            target.TakeDamage(_projectileInfo.Attack);
        }
        Die();
    }
}

void Projectile::Die() {
    if (ProjectileManager* m = ProjectileManager::s_Instance.Get()) m->NotifyDeath(*this);
    IsActive = false;
    Object().SetActive(false);
    if (_projectileInfo.Type == ProjectileType::Magic)
        if (FXManager* fx = FXManager::s_Instance.Get()) fx->FireExplosionFX(Object().Position());
}

Projectile& Projectile::BuildTemplate(engine::SceneObject& o) {
    Projectile& p = o.AddComponent<Projectile>();
    p._arrow = Atlas::GetSprite("Game", "arrow");
    p._magic = Atlas::GetSprite("Game", "magic_bolt");
    engine::SceneObject& holder = o.CreateChild("SkinParent");
    p.SkinParent = &holder;
    auto& skin = holder.CreateChild("Skin").AddComponent<engine::SpriteRenderer>();
    skin.SortOrder = k_SkinOrder;
    p.Skin = &skin;
    // The trail's top sits at the shot's centre and streams out behind it.
    engine::SceneObject& trailObj = o.CreateChild("Trail");
    trailObj.SetLocalScale({0.15f, 1, 0.2f});
    auto& trail = trailObj.AddComponent<engine::SpriteRenderer>();
    trail.SetSprite(Atlas::GetSprite("Game", "trail"));
    trail.SortOrder = k_TrailOrder;
    p.Trail = &trail;
    return p;
}

}  // namespace skerry
