// The game's context on its engine, and the one way the game's static names reach it.
#include "game/GameContext.h"

#include <cstdio>
#include <cstdlib>

#include "engine/Component.h"
#include "engine/Engine.h"

namespace skerry {

GameContext& GameContext::Of(engine::Engine& engine) {
    // The engine's slot belongs to the game once the game runs on it: nothing else sets one.
    if (!engine.GetRunContext()) engine.SetRunContext(std::make_unique<GameContext>(engine));
    return *static_cast<GameContext*>(engine.GetRunContext());
}

GameContext& GameContext::Of(const engine::Component& component) {
    return Of(component.GetEngine());
}

GameContext* GameContext::Current() {
    // The game's design reaches its managers and run-wide values by class name from anywhere
    // (`GameManager::s_Instance`), where no object is at hand: they are the run's engine's.
    engine::Engine* engine = engine::Engine::Current();
    return engine ? &Of(*engine) : nullptr;
}

engine::Camera* MainCameraRef::Get() const {
    GameContext* c = GameContext::Current();
    return c ? c->GetEngine().MainCamera() : nullptr;
}

namespace context_detail {
void NoRun(const char* what) {
    std::fprintf(stderr, "skerry: %s was used with no engine running\n", what);
    std::abort();
}
}  // namespace context_detail

}  // namespace skerry
