// Troop behaviour and movement.
#include "game/Agent.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/ModelAnimator.h"
#include "engine/SceneObject.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/UiRect.h"
#include "game/HealthBar.h"
#include "managers/AgentManager.h"
#include "managers/FXManager.h"
#include "managers/GameManager.h"
#include "managers/ModelLoader.h"
#include "managers/ProjectileManager.h"
#include "managers/ResourcesManager.h"
#include "managers/SoundManager.h"

namespace skerry {

namespace {
// Runs one troop from set-up to removal. Setup puts a kind's stats and model on the object and
// grows it in; from then on DoUpdate picks a target, derives the state from it, turns, walks and
// strikes. _target and the target's Attackers list mirror each other, so a death can release
// everyone aiming at the dead troop. Die and Remove both switch the object off and queue it with
// the troop manager, and a later Setup makes it a fresh troop.
const char* const k_Move = "1_Move";
const char* const k_Attack = "2_Attack";
const char* const k_Damaged = "3_Damaged";
const char* const k_Death = "4_Death";

// The boss fights hand to hand. A kind found neither here nor in IsRanged would play its attack
// animation in DoAttack but deal no damage.
bool IsMelee(AgentType t) {
    return t == AgentType::PlayerMelee1 || t == AgentType::PlayerMelee2 || t == AgentType::EnemyMelee1 ||
           t == AgentType::EnemyMelee2 || t == AgentType::EnemyBoss;
}
bool IsRanged(AgentType t) {
    return t == AgentType::PlayerRange1 || t == AgentType::PlayerRange2 || t == AgentType::EnemyRange1 ||
           t == AgentType::EnemyRange2;
}
}  // namespace

const char* ToString(TroopState s) {
    switch (s) {
        case TroopState::Spawn:
            return "Spawn";
        case TroopState::Idle:
            return "Idle";
        case TroopState::Move:
            return "Move";
        case TroopState::Attack:
            return "Attack";
        case TroopState::Die:
            return "Die";
    }
    return "?";
}

// Cuts the links in both directions. It runs at death and again from Setup, so a reused or
// levelled-up troop starts with no old attackers.
void Targetable::NotifyDeath() {
    _target.Reset();
    auto attackers = Attackers;  // ClearTarget may touch lists
    // Attackers may hold stale entries, for example of a troop that has since chosen another
    // target; the comparison leaves those alone. A duplicate is harmless too, because the first
    // ClearTarget has already emptied that attacker's _target.
    for (auto& ref : attackers)
        if (Targetable* a = ref.Get(); a && a->_target.Get() == this) a->ClearTarget();
    Attackers.clear();
}

void Agent::SetMoveFlag(bool moving) {
    if (auto* a = _animator.Get()) a->SetBool(k_Move, moving);
}

void Agent::Trigger(const char* name) {
    if (auto* a = _animator.Get()) a->SetTrigger(name);
}

void Agent::Setup(const AgentData& data, bool isPlayer, engine::Vec3 spawnPos, bool enableAgent,
                  bool fromShip) {
    engine::SceneObject* holder = _modelParent.Get();
    if (holder)
        for (int i = 0; i < holder->ChildCount(); ++i) holder->Child(i)->Destroy();
    ModelLoader* models = ModelLoader::Instance();
    engine::PrefabRef model = models ? models->GetModelTemplate(data.Type) : nullptr;
    if (!model || !holder) return;

    // A private copy at full health, so damage never reaches the roster and a level-up also heals.
    Data = data.WithFullHealth();
    // Nearest skips the troop until the growing-in tween at the end of set-up makes it targetable.
    IsTargeteable = false;
    _state = TroopState::Spawn;
    _movingToShip = false;
    _movingFromShip = fromShip;
    if (GameManager* gm = GameManager::s_Instance.Get(); fromShip && gm && gm->Map)
        _shorePlace = gm->Map->StartPosition;
    Attack = Data.Attack;
    Health = Data.Health;
    AttackRange = Data.AttackRange;
    Area = Data.Area;
    AttackCooldown = Data.AttackCooldown;
    // Only a troop from the ship with enableAgent false waits, for 0.25 s, the same time the
    // growing-in takes. The others can walk at once.
    if (enableAgent || !fromShip) {
        EnableAgent();
    } else {
        GetEngine().Delay(this, 0.25f, [this] { EnableAgent(); });
    }

    engine::SceneObject& clone = GetEngine().Instantiate(*model, *holder);
    // One parameter block is shared by the whole model, so TakeDamage flashes all its parts with a
    // single write. A new block for each set-up keeps troops from flashing together.
    _block = std::make_shared<engine::ShaderParams>();
    engine::SetShaderParamsInChildren(clone, _block);
    _animator = clone.GetComponentInChildren<engine::ModelAnimator>(true);
    _sortGroup = clone.GetComponentInChildren<engine::SortGroup>(true);
    SetMoveFlag(false);

    engine::SceneObject& o = Object();
    engine::Random& rng = GetEngine().Rng();
    engine::Vec3 p = o.Position();
    p.x += rng.Range(-0.1f, 0.1f);
    p.z += rng.Range(-0.1f, 0.1f);
    o.SetPosition(p);
    IsPlayer = isPlayer;
    if (auto* c = _collider.Get()) c->SetEnabled(true);
    _pathDistance = 0;
    // ScaleTo starts from the current y scale, so this zero makes the troop grow from nothing.
    // With Data.Scale 1 it ends at 0.4.
    o.SetLocalScale({0, 0, 0});
    // SortOrderAt reads IsPlayer, so this must stay after IsPlayer is assigned.
    if (auto* g = _sortGroup.Get()) g->SortOrder = SortOrderAt(spawnPos.z);
    // Grow in facing the side FacingDirection says: turning only writes the scale when the wanted side
    // differs from it, so a troop grown to the other side would show the wrong one until it turned twice.
    ScaleTo(Data.Scale * k_BaseScaleX, 0.25f).OnComplete([this] {
        // DoUpdate does nothing for a newly placed troop until this flag is set.
        IsActive = true;
        IsTargeteable = true;
        _state = TroopState::Idle;
    });
    o.SetPosition(spawnPos);
    _destination = spawnPos;
    // The first blow comes after half a cooldown: with 2 s the counter starts at 1, and one more
    // second in the Attack state reaches the limit.
    _attackElapsed = Data.AttackCooldown * 0.5f;
    // The values are matched to ProjectileInfo by position, so they must follow the order of its
    // fields. A kind without shot settings leaves the old values in place, which DoAttack reads
    // only for ranged kinds.
    if (const auto& shot = Data.ProjectileSettings) {
        _projectileInfo = {shot->Type,   Data.Attack, Data.Area,     shot->Speed,
                           shot->Height, shot->Scale, shot->LifeTime};
    }
    NotifyDeath();
    o.SetActive(true);
}

// Needs Data to be filled in already, since the speed comes from it; this also restores the speed
// that Die set to 0. The agent must not rotate the object, because facing is shown by mirroring
// the x scale in DoRotate.
void Agent::EnableAgent() {
    engine::NavAgent* nav = _agent.Get();
    if (!nav) return;
    nav->SetEnabled(true);
    nav->SetObstacleAvoidance(engine::AvoidanceQuality::High);
    nav->UpdateRotation = false;
    Speed = Data.Speed;
    nav->SetSpeed(Speed);
}

// The order matters: CheckState needs this frame's target, and turning, walking and attacking all
// depend on the state it sets. DoMove may board the ship and set Spawn, which makes DoAttack
// return.
void Agent::DoUpdate() {
    if (!IsActive || Health <= 0) return;
    FindTarget();
    CheckState();
    DoRotate();
    DoMove();
    DoAttack(GetEngine().GetTime().DeltaTime());
}

namespace {

// The last frame in which a search of one side's opponents found none. Troops become targets only
// when their growing-in ends (in the tweens, after the troops' updates), so every later search of
// the same frame against the same side would find none too: a fight where nobody can be targeted
// yet costs one look a frame, not one per troop.
struct NoTarget {
    // Compared along with the frame, so a miss recorded under one manager is not taken as the
    // answer for another.
    engine::Ref<AgentManager> manager;
    long frame = -1;
};
NoTarget s_noTarget[2];  // [searcher is a player]

}  // namespace

// A target is kept as long as it can be targeted, even if another opponent comes nearer. Without a
// manager or an opponent the troop ends up with no target and in Idle.
void Agent::FindTarget() {
    if (GameManager::s_GameState != GameState::Combat) return;
    Targetable* current = _target.Get();
    if (current && current->IsTargeteable) return;
    AgentManager* manager = AgentManager::s_Instance.Get();
    // The old target can no longer be aimed at, so this troop leaves its Attackers list before
    // choosing again.
    if (current) {
        auto& list = current->Attackers;
        auto it = std::find(list.begin(), list.end(), engine::Ref<Targetable>(this));
        if (it != list.end()) list.erase(it);
    }
    Targetable* found = nullptr;
    if (manager) {
        const long frame = GetEngine().GetTime().FrameCount();
        NoTarget& none = s_noTarget[IsPlayer ? 1 : 0];
        if (none.frame != frame || none.manager.Get() != manager) {
            found = Nearest(IsPlayer ? manager->AgentsOpp : manager->AgentsPlayer);
            // Only misses are shared. A hit depends on the searcher's own position, so each troop
            // must look for itself.
            if (!found) none = {manager, frame};
        }
    }
    _target = found;
    if (found)
        found->Attackers.emplace_back(this);
    else
        _state = TroopState::Idle;
}

Targetable* Agent::Nearest(const std::vector<engine::Ref<Agent>>& troops) const {
    // The first of the nearest in the list's order.
    Targetable* best = nullptr;
    // Squared, like d: comparing squares gives the same order without a square root. It is read
    // only once best is set.
    float bestDistance = 0;
    engine::Vec3 here = Object().Position();
    for (const auto& ref : troops) {
        Agent* a = ref.Get();
        if (!a || !a->IsActive || !a->IsTargeteable || a->IsPlayer == IsPlayer) continue;
        float d = (a->Object().Position() - here).SqrMagnitude();
        if (!best || d < bestDistance) {
            best = a;
            bestDistance = d;
        }
    }
    return best;
}

// Requires a target; CheckState tests for one first. The distance runs between the two objects'
// positions and includes height.
bool Agent::CheckAttackRange() const {
    return engine::Vec3::Distance(Object().Position(), _target->Object().Position()) <= Data.AttackRange;
}

// Derives the state afresh each frame. Spawn is left alone, so a troop that is growing in or has
// just boarded is not sent walking. Outside combat the state is Move, which lets DoMove carry out
// orders to walk to the ship or the shore.
void Agent::CheckState() {
    if (_state == TroopState::Spawn) return;
    if (GameManager::s_GameState != GameState::Combat) {
        _state = TroopState::Move;
        return;
    }
    if (_target && CheckAttackRange()) {
        _state = TroopState::Attack;
    } else if (!_target) {
        // DoMove returns early in Idle, so the walking animation has to be stopped here.
        _state = TroopState::Idle;
        SetMoveFlag(false);
    } else {
        _state = TroopState::Move;
    }
}

// The counter advances only while the troop is attacking, and time beyond the cooldown is dropped:
// with 1 s, a counter at 1.03 goes back to 0, not 0.03.
void Agent::DoAttack(float delta) {
    if (_state != TroopState::Attack || !_target) return;
    _attackElapsed += delta;
    if (_attackElapsed < Data.AttackCooldown) return;
    _attackElapsed = 0;
    // The counter is already reset, so an attack skipped because the last one is still playing
    // waits a whole further cooldown.
    if (engine::Tween* previous = _attackSequence.Get(); previous && previous->IsPlaying()) return;
    if (engine::NavAgent* nav = _agent.Get(); nav && nav->IsOnNavMesh()) nav->ResetPath();
    engine::Sequence& seq = GetEngine().Tweens().NewSequence();
    seq.SetOwner(this);
    seq.AppendCallback([this] { SetMoveFlag(false); });
    seq.AppendCallback([this] { Trigger(k_Attack); });
    _attackSequence = &seq;
    if (IsMelee(Data.Type)) {
        if (SoundManager* sound = SoundManager::s_Instance.Get()) sound->PlayVaried("Melee_Hit", 0.35f, 1);
        // Damage lands at once, not in step with the animation. A killing blow calls NotifyDeath
        // on the target, which clears this troop's _target, so _target must not be used after this
        // line.
        _target->TakeDamage(Data.Attack);
    } else if (IsRanged(Data.Type)) {
        // The shot leaves when the sequence runs, so position and target are read then, and the
        // target may be null by that time.
        seq.InsertCallback(0, [this] {
            if (ProjectileManager* pm = ProjectileManager::s_Instance.Get())
                pm->Spawn(_projectileInfo, IsPlayer, Object().Position(), _target.Get());
            // A bolt of magic leaves lower than an arrow.
            if (SoundManager* sound = SoundManager::s_Instance.Get())
                sound->PlayVaried("Bow_Shot", 0.3f,
                                  _projectileInfo.Type == ProjectileType::Magic ? 0.75f : 1);
        });
    }
}

// Health stops at 0, and the result is true when the troop is dead. The flash rises to 0.75 and
// the second, Yoyo loop brings it back to 0.
bool Agent::TakeDamage(int dmg) {
    Trigger(k_Damaged);
    Health = std::max(0, Health - dmg);
    // The tween's functions share ownership of the value and the block, so a flash that outlasts a
    // new Setup writes to the old model's block and not the new one.
    auto flash = std::make_shared<float>(0.0f);
    std::shared_ptr<engine::ShaderParams> block = _block;
    GetEngine()
        .Tweens()
        .To(
            this, [flash] { return *flash; },
            [flash, block](float v) {
                *flash = v;
                if (block) block->SetFloat(engine::k_HitEffectBlend, v);
            },
            0.75f, 0.15f)
        .SetEase(engine::Ease::InOutSine)
        .SetLoops(2, engine::LoopType::Yoyo);
    if (Health <= 0) Die();
    return Health <= 0;
}

// Attackers are released first so they can look for another target. IsActive goes false at once,
// which stops DoUpdate, while the object stays visible for another 0.5 s for the death animation.
void Agent::Die() {
    NotifyDeath();
    if (auto* c = _collider.Get()) c->SetEnabled(false);
    if (engine::NavAgent* nav = _agent.Get()) {
        nav->SetSpeed(0);
        if (nav->IsOnNavMesh()) nav->ResetPath();
    }
    Trigger(k_Death);
    IsTargeteable = false;
    _attackElapsed = 0;
    _state = TroopState::Die;
    IsActive = false;
    GetEngine().GetReport().LogEvent("death", {{"id", Object().Id()}});
    if (SoundManager* sound = SoundManager::s_Instance.Get())
        sound->PlayVaried(IsPlayer ? "Death_Player" : "Death_Enemy", 0.5f, 1);
    // The pool hands this object out again later, maybe as a player's troop: it is the boss no more.
    if (AgentManager* m = AgentManager::s_Instance.Get(); m && m->Boss.Get() == this) m->Boss.Reset();
    // Copied now, so the delayed step uses the side the troop died on.
    bool wasPlayer = IsPlayer;
    GetEngine().Delay(this, 0.5f, [this, wasPlayer] {
        engine::Vec3 at = Object().Position();
        Object().SetActive(false);
        if (AgentManager* m = AgentManager::s_Instance.Get()) m->QueueRemoval(*this, wasPlayer);
        if (FXManager* fx = FXManager::s_Instance.Get()) fx->DieFX(at);
        // Only a fallen enemy pays a coin. The coin is added in the callback handed to
        // ShowResources, not here, so without the resources manager, game manager or coin label
        // none is given.
        if (!wasPlayer) {
            ResourcesManager* rewards = ResourcesManager::s_Instance.Get();
            GameManager* gm = GameManager::s_Instance.Get();
            if (rewards && gm && gm->CoinLabel) {
                rewards->ShowResources(rewards->CoinSprite, 1,
                                       gm->CoinLabel->Object().GetComponent<engine::UiRect>(), at, 0.5f, "",
                                       0.0f, [] {
                                           if (GameManager* g = GameManager::s_Instance.Get())
                                               g->AddSoftCoin(1);
                                           if (SoundManager* sound = SoundManager::s_Instance.Get())
                                               sound->PlayVaried("Coin", 0.4f, 1);
                                       });
            }
        }
    });
}

// Does not call NotifyDeath: troops aiming at this one drop it in their next FindTarget in combat,
// because it can no longer be targeted.
void Agent::Remove() {
    if (auto* c = _collider.Get()) c->SetEnabled(false);
    IsTargeteable = false;
    _attackElapsed = 0;
    _state = TroopState::Die;
    IsActive = false;
    bool wasPlayer = IsPlayer;
    Object().SetActive(false);
    if (AgentManager* m = AgentManager::s_Instance.Get()) m->QueueRemoval(*this, wasPlayer);
}

void Agent::LevelUp() {
    // A troop that has died, is dying or has left (boarded, handed back to the pool) stays gone: a
    // level-up would set it up again at full health, unlisted.
    if (_state == TroopState::Die || Health <= 0 || !Object().ActiveInHierarchy()) return;
    if (Data.Level != 0) return;
    engine::Vec3 at = Object().Position();
    // Relies on the enum order, where a second level directly follows its first: PlayerMelee1 (0)
    // becomes PlayerMelee2 (1).
    const AgentData* next = AgentData::Find(
        [this](const AgentData& d) { return static_cast<int>(d.Type) == static_cast<int>(Data.Type) + 1; });
    if (!next) return;
    if (FXManager* fx = FXManager::s_Instance.Get()) fx->FusionFX(at);
    Setup(*next, IsPlayer, at, true, false);
    GetEngine().GetReport().LogEvent("levelUp", {{"id", Object().Id()}, {"type", ToString(next->Type)}});
    if (SoundManager* sound = SoundManager::s_Instance.Get()) sound->PlayVaried("Level_Up", 0.4f, 1);
}

// At z = 3 a player's troop gets (20 - 3) * 10 = 170 and an enemy 290. A smaller z gives a higher
// order.
int Agent::SortOrderAt(float z) const {
    // Nearer the bottom of the screen draws on top; the enemies' band lies over the squad's, so big
    // second-level troops never hide the ones they fight.
    return static_cast<int>((20 - z) * 10) + (IsPlayer ? 0 : k_EnemyDrawAbove);
}

engine::Tween& Agent::ScaleTo(float size, float duration) {
    engine::SceneObject* o = &Object();
    // y is never mirrored, so it carries the size the tween starts from.
    return GetEngine().Tweens().To(
        o, [o] { return o->LocalScale().y; },
        [this, o](float v) {
            o->SetLocalScale({FacingDirection * v, v, v});
        },
        size, duration);
}

// Leaves the target's Attackers list untouched, because NotifyDeath, which calls this, empties
// that list itself.
void Agent::ClearTarget() {
    _target.Reset();
    if (engine::NavAgent* nav = _agent.Get(); nav && nav->IsOnNavMesh()) nav->ResetPath();
    _state = TroopState::Idle;
    SetMoveFlag(false);
}

// ---- movement and facing

void Agent::DoRotate() {
    // An attacker faces its target, using the distance in x; otherwise the troop faces the way it
    // walks, using its velocity.
    float dx;
    if (_state == TroopState::Attack && _target) {
        dx = _target->Object().Position().x - Object().Position().x;
    } else {
        engine::NavAgent* nav = _agent.Get();
        dx = nav ? nav->Velocity().x : 0.0f;
    }
    float wanted = FacingDirection;
    // A move to the right gives a negative x scale. With a dead zone of 0.06, dx = 0.05 keeps the
    // present side and dx = 0.2 asks for -1, so tiny sideways drifts do not flip the model.
    if (std::fabs(dx) > flipDeadZone) wanted = dx > 0 ? -1.0f : 1.0f;
    if (wanted == FacingDirection) return;
    float now = static_cast<float>(GetEngine().GetTime().GameTime());
    if (!(now - _lastFlipTime > flipCooldown)) return;
    FacingDirection = wanted;
    _lastFlipTime = now;
    engine::Vec3 s = Object().LocalScale();
    // Only the sign of x changes, so a turn during a scale tween keeps the size reached so far.
    Object().SetLocalScale({FacingDirection * std::fabs(s.x), s.y, s.z});
}

void Agent::DoMove() {
    if (_state != TroopState::Move) return;
    engine::SceneObject& o = Object();
    if (auto* g = _sortGroup.Get()) g->SortOrder = SortOrderAt(o.Position().z);
    engine::NavAgent* nav = _agent.Get();
    if (!nav) return;
    if (nav->Velocity().SqrMagnitude() > 0.01f) {
        SetMoveFlag(true);
    } else {
        SetMoveFlag(false);
        // A troop that has almost stopped gives up the last quarter of its way: on a path measured
        // at 8, it stops once 2 or less remains.
        if (nav->IsOnNavMesh() && nav->RemainingDistance() <= _pathDistance * 0.25f) nav->ResetPath();
    }
    // Fighting comes before boarding: Chase clears _movingToShip, so a troop with a target drops
    // its order to the ship.
    if (_target) {
        Chase(_target->Object().Position());
        return;
    }
    // While a path is still being worked out its remaining distance does not count as arrival,
    // hence the PathPending test.
    if (_movingToShip && nav->IsOnNavMesh() && !nav->PathPending() &&
        nav->RemainingDistance() <= nav->StoppingDistance()) {
        _movingToShip = false;
        IsTargeteable = false;
        // Spawn makes CheckState leave the boarded troop alone instead of returning it to Move.
        _state = TroopState::Spawn;
        nav->ResetPath();
        nav->SetEnabled(false);
        if (auto* c = _collider.Get()) c->SetEnabled(false);
        if (AgentManager* m = AgentManager::s_Instance.Get()) m->EnterShip(*this);
        return;
    }
    // The walk ashore is ordered once, on the first Move frame without a target that gets this
    // far.
    if (_movingFromShip) {
        SetDestination(_shorePlace, false, true);
        _movingFromShip = false;
    }
}

void Agent::SetDestination(engine::Vec3 pos, bool movingToShip, bool updateTotalDist) {
    _movingToShip = movingToShip;
    // Stored before the mesh test, because a waiting SetDestinationCR reads it at the end and so
    // goes to the latest place asked for.
    _destination = pos;
    engine::NavAgent* nav = _agent.Get();
    if (nav && nav->IsOnNavMesh()) {
        nav->SetDestination({pos.x, Object().Position().y, pos.z});
        if (updateTotalDist) _pathDistance = nav->RemainingDistance();
    } else if (!_destinationCR.IsRunning()) {
        // A handle whose task was ended by a deactivation (a troop that died and came back from the
        // pool) no longer counts: a new task starts, or the troop would never get its destination.
        _destinationCR = GetEngine().StartTask(Object(), SetDestinationCR(updateTotalDist));
    }
}

void Agent::Chase(engine::Vec3 pos) {
    engine::NavAgent* nav = _agent.Get();
    if (!nav || !nav->IsOnNavMesh()) {
        SetDestination(pos, false, true);
        return;
    }
    _movingToShip = false;
    _destination = pos;
    nav->FollowDestination({pos.x, Object().Position().y, pos.z});
    // Measured again on each chase step, so the give-up rule in DoMove compares with the previous
    // step's distance, not with the whole chase.
    _pathDistance = nav->RemainingDistance();
}

// Waits until the agent stands on the mesh, switching it off and on in alternate frames. The
// destination is the latest one, but updateTotalDist stays as given by the call that started the
// task.
engine::Task Agent::SetDestinationCR(bool updateTotalDist) {
    for (;;) {
        engine::NavAgent* nav = _agent.Get();
        if (!nav || nav->IsOnNavMesh()) break;
        nav->SetEnabled(!nav->Enabled());
        co_await engine::NextFrame{};
    }
    // Looked up again, since the agent may have gone while the task was waiting.
    if (engine::NavAgent* nav = _agent.Get()) {
        nav->SetEnabled(true);
        nav->SetDestination({_destination.x, Object().Position().y, _destination.z});
        if (updateTotalDist) _pathDistance = nav->RemainingDistance();
    }
    // An empty handle lets the next SetDestination start a new task.
    _destinationCR = {};
}

// Copies the boarding order too, so both troops board on arrival, but measures the path from this
// troop's own position.
void Agent::CloneDestination(const Agent& other) {
    SetDestination(other._destination, other._movingToShip, true);
}

engine::Vec3 Agent::Destination() const {
    engine::NavAgent* nav = _agent.Get();
    return nav ? nav->Destination() : Object().Position();
}

// The references set here are what the other methods work through. Setup gives up without the
// model holder, and without the navigation agent the troop can still fight but not walk.
Agent& Agent::BuildTemplate(engine::SceneObject& o) {
    Agent& agent = o.AddComponent<Agent>();
    auto& collider = o.AddComponent<engine::SphereCollider>();
    collider.Radius = 0.2f;
    agent._collider = &collider;
    auto& nav = o.AddComponent<engine::NavAgent>();
    nav.SetRadius(0.14f);
    nav.SetAcceleration(8.0f);
    nav.SetStoppingDistance(0.1f);
    nav.SetEnabled(false);  // set-up decides when it walks
    agent._agent = &nav;
    agent._modelParent = &o.CreateChild("Model");
    agent.Bar = &HealthBar::Build(o, agent);
    return agent;
}

}  // namespace skerry
