// The game's context: a new game gets a new game part, and a new engine a new context.
#include "game/GameContext.h"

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
#include "managers/Spawners.h"
#include "support/EngineFixture.h"
#include "support/GameEngine.h"
#include "ui/FightCounts.h"
#include "ui/GameOverPanel.h"
#include "ui/GhostWarning.h"
#include "ui/HoverCard.h"
#include "ui/IslandCounter.h"
#include "ui/PauseMenu.h"
#include "ui/SoundToggles.h"
#include "ui/SpeedButton.h"
#include "ui/Tutorial.h"
#include "util/Atlas.h"
#include "util/ExtensionTools.h"
#include "util/PauseStatus.h"

using namespace skerry;

namespace {

// One published handle, as the game reads it.
struct Handle {
    const char* name;
    std::function<const engine::Component*()> get;
    std::function<bool()> unset;
};

template <class T, auto Field>
Handle Read(const char* name, const Published<T, Field>& p) {
    return {name, [&p]() -> const engine::Component* { return p.Get(); }, [&p] { return p.IsUnset(); }};
}

// What a game's scene publishes: gone with its game.
std::vector<Handle> GameHandles() {
    return {
        Read("GameManager::s_Instance", GameManager::s_Instance),
        Read("AgentManager::s_Instance", AgentManager::s_Instance),
        Read("Spawners::s_Instance", Spawners::s_Instance),
        Read("ProjectileManager::s_Instance", ProjectileManager::s_Instance),
        {"ModelLoader::Instance", [] { return ModelLoader::Instance(); },
         [] { return GameContext::Current()->Game().Models.IsUnset(); }},
        Read("SpeedButton::s_Instance", SpeedButton::s_Instance),
        Read("HoverCard::s_Instance", HoverCard::s_Instance),
        Read("GhostWarning::s_Instance", GhostWarning::s_Instance),
        Read("IslandCounter::s_Instance", IslandCounter::s_Instance),
        Read("Tutorial::s_Instance", Tutorial::s_Instance),
        Read("PauseMenu::s_Instance", PauseMenu::s_Instance),
        Read("SoundToggles::s_Instance", SoundToggles::s_Instance),
        Read("FightCounts::s_Instance", FightCounts::s_Instance),
    };
}

// What the persistent object publishes: kept for the whole run.
std::vector<Handle> RunHandles() {
    return {
        Read("SoundManager::s_Instance", SoundManager::s_Instance),
        Read("ResourcesManager::s_Instance", ResourcesManager::s_Instance),
        Read("FXManager::s_Instance", FXManager::s_Instance),
    };
}

// The next numbers of a copy of `r`, so the check leaves the generator as it was.
bool SameSequence(const engine::Random& r, const engine::Random& want) {
    engine::Random a = r, b = want;
    for (int i = 0; i < 8; ++i)
        if (a.NextU32() != b.NextU32()) return false;
    return true;
}

struct Value {
    const char* name;
    // Leaves the value where a run never starts (the running game may have done so already).
    std::function<void()> spoil;
    std::function<bool()> atStart;
};

// Every run-wide value of the game.
std::vector<Value> RunValues() {
    auto none = [] {};
    return {
        {"GameManager::s_GameState", [] { GameManager::s_GameState = GameState::Combat; },
         [] { return GameManager::s_GameState == GameState::Init; }},
        {"GameManager::s_Player", none, [] { return !GameManager::s_Player; }},
        {"GameManager::s_MapCount", [] { GameManager::s_MapCount = 1; },
         [] { return GameManager::s_MapCount == 0; }},
        {"GameManager::s_MapOverride", [] { GameManager::s_MapOverride = "Map/Map"; },
         [] { return GameManager::s_MapOverride->empty(); }},
        {"GameOverPanel::isOpen", [] { GameOverPanel::isOpen = true; },
         [] { return !GameOverPanel::isOpen; }},
        {"PauseStatus::_pause", [] { PauseStatus::_pause = true; }, [] { return !PauseStatus::IsPaused(); }},
        {"Atlas::atlasDictionary", none, [] { return Atlas::atlasDictionary.Get().empty(); }},
        {"Atlas::_nullSprite", [] { Atlas::GetSprite("UI", "no such sprite"); },
         [] { return Atlas::_nullSprite.Get() == nullptr; }},
        {"ResourcesManager::rewardPool", none, [] { return ResourcesManager::rewardPool.Get().empty(); }},
        {"ExtensionTools::s_rng", [] { ExtensionTools::s_rng->NextU32(); },
         [] { return SameSequence(ExtensionTools::s_rng, engine::Random()); }},
    };
}

// A Retry reloads the game scene: every handle of the last game is gone, the new game's scene fills a
// new game part, and the run part (the persistent managers, the run's values) carries on.
TEST(GameContextTest, ANewGameHasANewGamePartAndTheRunPartCarriesOn) {
    skerry_test::TempDir dir;
    std::unique_ptr<engine::Engine> e = skerry_test::MakeGameEngine(dir.Path(), 3);
    for (int i = 0; i < 90; ++i) e->Frame();
    GameContext& context = GameContext::Of(*e);
    const GamePart* lastGame = &context.Game();
    const RunPart* run = &context.Run();

    std::vector<engine::Ref<engine::Component>> before;
    for (const Handle& h : GameHandles()) {
        ASSERT_TRUE(h.get()) << h.name << " was not published by the game";
        before.emplace_back(h.get());
    }
    std::vector<const engine::Component*> kept;
    for (const Handle& h : RunHandles()) {
        ASSERT_TRUE(h.get()) << h.name << " was not published by the persistent object";
        kept.push_back(h.get());
    }
    GameManager::s_MapCount = 1;
    const size_t atlases = Atlas::atlasDictionary.Get().size();
    ASSERT_GT(atlases, 0u);

    GameManager::s_Instance->ExitGame();
    e->Frame();

    EXPECT_NE(&context.Game(), lastGame) << "the new game kept the last one's part";
    EXPECT_EQ(&context.Run(), run);
    const std::vector<Handle> game = GameHandles();
    for (size_t i = 0; i < game.size(); ++i) {
        EXPECT_FALSE(before[i]) << game[i].name << ": the last game's object outlived its scene";
        const engine::Component* now = game[i].get();
        EXPECT_TRUE(now && now->Object().GetScene() == &e->ActiveScene())
            << game[i].name << " is not the new scene's";
    }
    const std::vector<Handle> runHandles = RunHandles();
    for (size_t i = 0; i < runHandles.size(); ++i)
        EXPECT_EQ(runHandles[i].get(), kept[i]) << runHandles[i].name << " changed with the game";
    EXPECT_EQ(GameManager::s_MapCount, 1);
    EXPECT_EQ(Atlas::atlasDictionary.Get().size(), atlases);
}

// A program that plays a second engine after a first starts from nothing of the first: no handle of the
// old run is reachable, and every run-wide value is at its start.
TEST(GameContextTest, ANewEngineReachesNothingOfTheLastRun) {
    skerry_test::TempDir dir;
    std::vector<Handle> handles = GameHandles();
    for (Handle& h : RunHandles()) handles.push_back(h);
    const std::vector<Value> values = RunValues();
    {
        std::unique_ptr<engine::Engine> first = skerry_test::MakeGameEngine(dir.Path(), 3);
        // Long enough for the game to have published its managers, filled its caches and given the
        // player a purse.
        for (int i = 0; i < 90; ++i) first->Frame();
        for (const Handle& h : handles) ASSERT_TRUE(h.get()) << h.name << " was never published";
        for (const Value& v : values) {
            v.spoil();
            EXPECT_FALSE(v.atStart()) << v.name << " was at its start value in the running game";
        }
    }
    EXPECT_EQ(GameContext::Current(), nullptr);
    for (const Handle& h : handles) EXPECT_EQ(h.get(), nullptr) << h.name << " outlived its engine";
    EXPECT_FALSE(PauseStatus::IsPaused());

    engine::Engine::Options o;
    o.AssetsRoot = SKERRY_TEST_ASSETS;
    o.SettingsDirectory = dir.Path();
    o.Seed = 1;  // the generator's default seed, so the registration's seeding leaves it at its start
    auto second = std::make_unique<engine::Engine>(o);
    RegisterGame(*second);
    for (const Handle& h : handles) EXPECT_TRUE(h.unset()) << h.name << " leaked into the new run";
    for (const Value& v : values) EXPECT_TRUE(v.atStart()) << v.name << " leaked into the new run";

    second->LoadScene(k_FirstScene);
    second->Frame();
    for (const Handle& h : handles) {
        const engine::Component* now = h.get();
        EXPECT_TRUE(now && &now->GetEngine() == second.get()) << h.name << " is not the new engine's";
    }
}

}  // namespace
