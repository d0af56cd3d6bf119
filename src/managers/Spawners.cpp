// The spawners' one operation.
#include "managers/Spawners.h"

#include "engine/Engine.h"

namespace skerry {

void Spawners::SpawnFromHole(const AgentData& /*data*/, bool /*isPlayer*/) {
    GetEngine().StartTask(Object(), SpawnFromHoleCR());
}

engine::Task Spawners::SpawnFromHoleCR() {
    for (int i = 0; i < 6; ++i) co_await engine::WaitSeconds{0.05f};
}

}  // namespace skerry
