// The troop pool.
#pragma once

#include "game/Agent.h"
#include "tools/Pool.h"

namespace skerry {

// Binds the generic pool to Agent and passes retrieval and creation straight to the base.
class PoolAgent : public Pool<Agent> {
public:
    Agent* Retrieve() override { return Pool<Agent>::Retrieve(); }
    Agent* Create() override { return Pool<Agent>::Create(); }
};

}  // namespace skerry
