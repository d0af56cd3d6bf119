// The projectile manager's instance.
#include "managers/ProjectileManager.h"

namespace skerry {

engine::Ref<ProjectileManager> ProjectileManager::s_Instance;

}  // namespace skerry
