// ResetRunState: every run-wide static of the game back to its start value.
#include "game/RunState.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/Random.h"
#include "game/GameScenes.h"
#include "managers/AgentManager.h"
#include "managers/FXManager.h"
#include "managers/GameManager.h"
#include "managers/ModelLoader.h"
#include "managers/ProjectileManager.h"
#include "managers/ResourcesManager.h"
#include "managers/SoundManager.h"
#include "support/EngineFixture.h"
#include "support/GameEngine.h"
#include "ui/GameOverPanel.h"
#include "ui/HoverCard.h"
#include "ui/IslandCounter.h"
#include "ui/SpeedButton.h"
#include "ui/Tutorial.h"
#include "util/Atlas.h"
#include "util/ExtensionTools.h"
#include "util/PauseStatus.h"

using namespace skerry;

namespace {

// The next numbers of a copy of `r`, so the check leaves the generator as it was.
bool SameSequence(const engine::Random& r, const engine::Random& want) {
    engine::Random a = r, b = want;
    for (int i = 0; i < 8; ++i)
        if (a.NextU32() != b.NextU32()) return false;
    return true;
}

struct Static {
    const char* name;
    // Leaves the static at a value a program never starts with (the running game may have done so).
    std::function<void()> spoil;
    std::function<bool()> atStart;
};

// Every run-wide static of the game. Spoil them only while a game is running, so the handles name live
// managers.
std::vector<Static> RunWideStatics() {
    auto none = [] {};
    return {
        {"GameManager::s_Instance", none, [] { return GameManager::s_Instance.IsUnset(); }},
        {"GameManager::s_MainCamera", none, [] { return GameManager::s_MainCamera.IsUnset(); }},
        {"AgentManager::s_Instance", none, [] { return AgentManager::s_Instance.IsUnset(); }},
        {"Spawners::s_Instance", none, [] { return Spawners::s_Instance.IsUnset(); }},
        {"FXManager::s_Instance", none, [] { return FXManager::s_Instance.IsUnset(); }},
        {"ModelLoader::Instance", none, [] { return ModelLoader::Instance() == nullptr; }},
        {"ProjectileManager::s_Instance", none, [] { return ProjectileManager::s_Instance.IsUnset(); }},
        {"ResourcesManager::s_Instance", none, [] { return ResourcesManager::s_Instance.IsUnset(); }},
        {"SoundManager::s_Instance", none, [] { return SoundManager::s_Instance.IsUnset(); }},
        {"SpeedButton::s_Instance", none, [] { return SpeedButton::s_Instance.IsUnset(); }},
        {"Tutorial::s_Instance", none, [] { return Tutorial::s_Instance.IsUnset(); }},
        {"HoverCard::s_Instance", none, [] { return HoverCard::s_Instance.IsUnset(); }},
        {"IslandCounter::s_Instance", none, [] { return IslandCounter::s_Instance.IsUnset(); }},
        {"GameManager::s_GameState", [] { GameManager::s_GameState = GameState::Combat; },
         [] { return GameManager::s_GameState == GameState::Init; }},
        {"GameManager::s_Player", none, [] { return GameManager::s_Player == nullptr; }},
        {"GameManager::s_MapCount", [] { GameManager::s_MapCount = 1; },
         [] { return GameManager::s_MapCount == 0; }},
        {"GameOverPanel::isOpen", [] { GameOverPanel::isOpen = true; },
         [] { return !GameOverPanel::isOpen; }},
        {"PauseStatus::_pause", [] { PauseStatus::_pause = true; }, [] { return !PauseStatus::IsPaused(); }},
        {"Atlas::atlasDictionary", none, [] { return Atlas::atlasDictionary.empty(); }},
        {"Atlas::_nullSprite", [] { Atlas::GetSprite("UI", "no such sprite"); },
         [] { return Atlas::_nullSprite == nullptr; }},
        {"ResourcesManager::rewardPool", none, [] { return ResourcesManager::rewardPool.empty(); }},
        {"ExtensionTools::s_rng", [] { ExtensionTools::s_rng.NextU32(); },
         [] { return SameSequence(ExtensionTools::s_rng, engine::Random()); }},
    };
}

TEST(RunStateTest, ResetPutsEveryRunWideStaticBackToItsStartValue) {
    skerry_test::TempDir dir;
    std::unique_ptr<engine::Engine> e = skerry_test::MakeGameEngine(dir.Path(), 3);
    // Long enough for the game to have published its managers, filled its caches and given the
    // player a purse.
    for (int i = 0; i < 90; ++i) e->Frame();

    const std::vector<Static> statics = RunWideStatics();
    for (const Static& s : statics) {
        s.spoil();
        EXPECT_FALSE(s.atStart()) << s.name << " was at its start value before the reset";
    }
    ResetRunState();
    for (const Static& s : statics) EXPECT_TRUE(s.atStart()) << s.name << " survived the reset";
}

// A new run resets them itself: a program that plays a second engine after a first must not inherit it.
TEST(RunStateTest, RegisterGameStartsTheRunFromTheStartValues) {
    skerry_test::TempDir dir;
    const std::vector<Static> statics = RunWideStatics();
    {
        std::unique_ptr<engine::Engine> first = skerry_test::MakeGameEngine(dir.Path(), 3);
        for (int i = 0; i < 90; ++i) first->Frame();
        for (const Static& s : statics) s.spoil();
    }
    engine::Engine::Options o;
    o.AssetsRoot = SKERRY_TEST_ASSETS;
    o.SettingsDirectory = dir.Path();
    o.Seed = 1;  // the generator's default seed, so RegisterGame's seeding leaves it at its start value
    engine::Engine second(o);
    RegisterGame(second);
    for (const Static& s : statics) EXPECT_TRUE(s.atStart()) << s.name << " leaked into the new run";
}

}  // namespace
