// The troop manager.
#include "managers/AgentManager.h"

namespace skerry {

engine::Ref<AgentManager> AgentManager::s_Instance;

}  // namespace skerry
