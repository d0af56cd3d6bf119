// Ship movements.
#include "game/Ship.h"

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "managers/AgentManager.h"

namespace skerry {

namespace {
constexpr float k_OffScreenX = -10.0f;
// The lanes fix the ship's z: the moves below tween x alone, so changing z in the berth fields has
// no effect.
constexpr float k_DockLaneZ = -4.6f;
constexpr float k_ExitLaneZ = 6.5f;
}  // namespace

void Ship::Init(engine::Vec3 spawnPos, engine::Vec3 /*startPos*/, std::function<void()> onComplete) {
    engine::Engine& e = GetEngine();
    engine::SceneObject& ship = Object();
    ship.SetPosition({k_OffScreenX, 0, k_DockLaneZ});
    e.Tweens().MoveAxis(ship, 0, _dockStartPos.x, 2.0f).OnComplete([this, spawnPos, onComplete] {
        if (AgentManager::s_Instance) AgentManager::s_Instance->SpawnFromShip(spawnPos);
        if (onComplete) onComplete();
        engine::Engine& en = GetEngine();
        en.Delay(this, 1.5f, [this] {
            // Covers an exit chosen during the 1.5 s wait, when no departure tween exists yet for
            // SetExit to kill.
            if (_exitSet) return;
            _departure = &GetEngine().Tweens().MoveAxis(Object(), 0, 10.0f, 2.0f).OnComplete([this] {
                Object().SetPosition({k_OffScreenX, 0, k_ExitLaneZ});
            });
        });
    });
}

void Ship::SetExit(bool isRight) {
    _exitSet = true;
    // Left running, the departure would pull x towards 10 against the new move, and its completion
    // would throw the ship back to -10.
    if (engine::Tween* departure = _departure.Get()) departure->Kill();
    float x = isRight ? _dockExitRPos.x : _dockExitLPos.x;
    Object().SetPosition({k_OffScreenX, 0, k_ExitLaneZ});
    // From -10 to 2 for the right berth, or to -2 for the left.
    GetEngine().Tweens().MoveAxis(Object(), 0, x, 1.0f);
}

}  // namespace skerry
