// The one reset of the game's run-wide statics; a static added to the game belongs here too.
#include "game/RunState.h"

#include "engine/Random.h"
#include "managers/AgentManager.h"
#include "managers/FXManager.h"
#include "managers/GameManager.h"
#include "managers/ModelLoader.h"
#include "managers/ProjectileManager.h"
#include "managers/ResourcesManager.h"
#include "managers/SoundManager.h"
#include "ui/GameOverPanel.h"
#include "ui/GhostWarning.h"
#include "ui/HoverCard.h"
#include "ui/IslandCounter.h"
#include "ui/SpeedButton.h"
#include "ui/Tutorial.h"
#include "util/Atlas.h"
#include "util/ExtensionTools.h"
#include "util/PauseStatus.h"

namespace skerry {

void ResetRunState() {
    // Manager handles: each manager publishes itself on creation. A handle left from an earlier engine
    // could name a slot that a new engine's object reuses, so a new run starts with none.
    GameManager::s_Instance.Reset();
    GameManager::s_MainCamera.Reset();
    AgentManager::s_Instance.Reset();
    Spawners::s_Instance.Reset();
    FXManager::s_Instance.Reset();
    ModelLoader::s_instance.Reset();
    ProjectileManager::s_Instance.Reset();
    ResourcesManager::s_Instance.Reset();
    SoundManager::s_Instance.Reset();
    SpeedButton::s_Instance.Reset();
    HoverCard::s_Instance.Reset();
    GhostWarning::s_Instance.Reset();
    IslandCounter::s_Instance.Reset();
    Tutorial::s_Instance.Reset();

    // The controller's state: read by the troops, the speed button and the report before the first
    // game has set them.
    GameManager::s_GameState = GameState::Init;
    GameManager::s_Player.reset();
    GameManager::s_MapCount = 0;
    GameManager::s_MapOverride.clear();

    // Read by the bot, the runner and the report to tell whether a game has ended.
    GameOverPanel::isOpen = false;
    // A run that ended paused must not start the next one paused.
    PauseStatus::_pause = false;

    // Caches of assets and objects of an earlier engine: the atlases and the fallback sprite belong to
    // its asset store, the reward icons to its scene.
    Atlas::ClearCache();
    ResourcesManager::rewardPool.clear();

    // The helpers' generator as the program starts; RegisterGame then seeds it from the run's seed.
    ExtensionTools::s_rng = engine::Random();
}

}  // namespace skerry
