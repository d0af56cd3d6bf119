// Anything that can be attacked: side, health, the mirrored stats and who is attacking it.
#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace skerry {

class Targetable : public engine::Component {
public:
    // Takes part in the game: updated every frame and may be chosen as a target.
    bool IsActive = false;
    bool IsPlayer = false;
    bool IsTargeteable = false;
    int Attack = 0;
    // The only live stat: damage lowers it.
    int Health = 0;
    float Speed = 0;
    float AttackRange = 0;
    float Area = 0;
    float AttackCooldown = 0;
    // The troops whose current target this one is.
    std::vector<engine::Ref<Targetable>> Attackers;
    engine::Ref<Targetable> _target;

    bool IsDead() const { return Health <= 0; }

    // Returns true when dead afterwards.
    virtual bool TakeDamage(int dmg) = 0;
    virtual void ClearTarget() { _target.Reset(); }
    // Forgets the target and releases every troop that targets this one.
    void NotifyDeath();
};

}  // namespace skerry
