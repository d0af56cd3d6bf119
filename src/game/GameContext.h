// The game's state for one run: what lives the whole run, apart from what lives one game.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Random.h"
#include "engine/Ref.h"
#include "engine/RunContext.h"
#include "game/GameState.h"

namespace engine {
class Camera;
class Component;
class Engine;
class Image;
class Sprite;
class SpriteAtlas;
}  // namespace engine

namespace skerry {

class AgentManager;
class FightCounts;
class FXManager;
class GameManager;
class GhostWarning;
class HoverCard;
class IslandCounter;
class ModelLoader;
class PauseMenu;
class PlayerInfo;
class ProjectileManager;
class ResourcesManager;
class SoundManager;
class SoundToggles;
class Spawners;
class SpeedButton;
class Tutorial;

// What lives from the game's registration on an engine to that engine's end, across every scene load:
// the persistent object's managers and the run-wide values, at the values a program starts with.
struct RunPart {
    engine::Ref<SoundManager> Sound;
    engine::Ref<ResourcesManager> Rewards;
    engine::Ref<FXManager> Effects;

    GameState State = GameState::Init;
    std::shared_ptr<PlayerInfo> Player;
    int32_t MapCount = 0;
    std::string MapOverride;
    bool GameOverPanelOpen = false;
    bool Paused = false;
    // The helpers' generator; the game's registration seeds it from the run's seed.
    engine::Random Rng;

    // Loaded from this engine's assets, so they end with it: the atlases by name, the fallback sprite.
    std::map<std::string, std::shared_ptr<engine::SpriteAtlas>> Atlases;
    std::shared_ptr<const engine::Sprite> NullSprite;
    // The reward icons, objects of the persistent object.
    std::vector<engine::Ref<engine::Image>> RewardIcons;
};

// What lives one game, from a load of the game scene to the next: the scene's managers and widgets.
struct GamePart {
    engine::Ref<GameManager> Controller;
    engine::Ref<AgentManager> Troops;
    engine::Ref<Spawners> Spawns;
    engine::Ref<ProjectileManager> Projectiles;
    engine::Ref<ModelLoader> Models;
    engine::Ref<SpeedButton> Speed;
    engine::Ref<HoverCard> Hover;
    engine::Ref<GhostWarning> Ghost;
    engine::Ref<IslandCounter> Islands;
    engine::Ref<Tutorial> Hand;
    engine::Ref<PauseMenu> Pause;
    engine::Ref<SoundToggles> Toggles;
    engine::Ref<FightCounts> Fights;
};

// The game's context on one engine, which owns it: one run part, and one game part that each load of the
// game scene replaces (NewGame), so nothing of a game is left for the next to find.
class GameContext final : public engine::RunContext {
public:
    explicit GameContext(engine::Engine& engine) : _engine(engine), _game(std::make_unique<GamePart>()) {}

    // The context of `engine`, made the first time it is asked for.
    static GameContext& Of(engine::Engine& engine);
    // The context of the engine `component` belongs to (see Component::GetEngine).
    static GameContext& Of(const engine::Component& component);
    // The context of the run's engine (the newest alive), or null when there is no engine.
    static GameContext* Current();

    engine::Engine& GetEngine() const { return _engine; }
    RunPart& Run() { return _run; }
    GamePart& Game() { return *_game; }
    // A fresh game part: the game scene calls it as it is built, after the last game's objects are gone.
    void NewGame() { _game = std::make_unique<GamePart>(); }

    // The part `Part` (RunPart or GamePart): where the accessors below find their fields.
    template <class Part>
    Part& PartOf() {
        if constexpr (std::is_same_v<Part, RunPart>)
            return Run();
        else
            return Game();
    }

private:
    engine::Engine& _engine;
    RunPart _run;
    std::unique_ptr<GamePart> _game;
};

// What the accessors need to know of a field given as a member pointer: its part and its type.
namespace context_detail {
template <class M>
struct Member;
template <class C, class V>
struct Member<V C::*> {
    using Part = C;
    using Value = V;
};
template <class V>
struct IsSharedPtr : std::false_type {};
template <class V>
struct IsSharedPtr<std::shared_ptr<V>> : std::true_type {};
// Stops the program, saying that `what` was used with no engine running.
[[noreturn]] void NoRun(const char* what);
}  // namespace context_detail

// A manager's handle, held in the run's context under the name the game's design gives it
// (`X::s_Instance`), and read as a Ref<T> is. Reads see the context of the run's engine (empty with no
// engine); a manager publishes itself through its own engine.
template <class T, auto Field>
class Published {
    using Part = typename context_detail::Member<decltype(Field)>::Part;

public:
    T* Get() const {
        GameContext* c = GameContext::Current();
        return c ? (c->PartOf<Part>().*Field).Get() : nullptr;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    operator engine::Ref<T>() const { return engine::Ref<T>(Get()); }
    bool operator==(const T* p) const { return Get() == p; }
    // True when nothing of this run or game was published here (as opposed to published and destroyed).
    bool IsUnset() const {
        GameContext* c = GameContext::Current();
        return !c || (c->PartOf<Part>().*Field).IsUnset();
    }
    // Publishes `target` (not null) in the context of its own engine.
    const Published& operator=(T* target) const {
        GameContext::Of(*target).template PartOf<Part>().*Field = target;
        return *this;
    }
};

// A run-wide value, held in the run's context under the name the game's design gives it, and used as
// the value itself is (`s_GameState == GameState::Combat`, `s_MapCount = 0`, `s_Player->SoftCoins`).
// Using it with no engine alive is a fault of the caller: it stops the program with a message.
template <auto Field>
class RunValue {
public:
    using Value = typename context_detail::Member<decltype(Field)>::Value;

    Value& Get() const {
        GameContext* c = GameContext::Current();
        if (!c) context_detail::NoRun("a run-wide value");
        return c->Run().*Field;
    }
    operator Value&() const { return Get(); }
    template <class U>
    requires std::is_assignable_v<Value&, U&&>
    const RunValue& operator=(U&& value) const {
        Get() = std::forward<U>(value);
        return *this;
    }
    auto operator->() const {
        if constexpr (context_detail::IsSharedPtr<Value>::value)
            return Get().get();
        else
            return &Get();
    }
    explicit operator bool() const requires std::is_class_v<Value> { return static_cast<bool>(Get()); }
};

// The main camera as the game's design names it (`GameManager::s_MainCamera`): the run's engine's
// (Engine::MainCamera), read as a Ref<Camera> is; empty with no engine.
class MainCameraRef {
public:
    engine::Camera* Get() const;
    engine::Camera* operator->() const { return Get(); }
    engine::Camera& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
};

}  // namespace skerry
