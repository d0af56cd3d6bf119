// The projectile pool.
#pragma once

#include "game/Projectile.h"
#include "tools/Pool.h"

namespace skerry {

// Binds the generic pool to Projectile; retrieving and creating both go to the base class
// unchanged.
class PoolProjectile : public Pool<Projectile> {
public:
    Projectile* Retrieve() override { return Pool<Projectile>::Retrieve(); }
    Projectile* Create() override { return Pool<Projectile>::Create(); }
};

}  // namespace skerry
