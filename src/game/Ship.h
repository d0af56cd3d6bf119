// The player's ship: sails in to the dock at game start, away again, and later to an exit's berth.
#pragma once

#include <functional>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Tween.h"

namespace skerry {

class Ship : public engine::Component {
public:
    engine::Vec3 _dockStartPos{0, 0, -4.6f};
    engine::Vec3 _dockExitLPos{-2, 0, 6.5f};
    engine::Vec3 _dockExitRPos{2, 0, 6.5f};

    // Brings the ship from off screen to the dock in 2 s; on arrival starts the unloading at `spawnPos`
    // and calls `onComplete` once; 1.5 s later sails off to the right and waits out of sight on the top
    // lane. `startPos` is not used.
    void Init(engine::Vec3 spawnPos, engine::Vec3 startPos, std::function<void()> onComplete);
    // Brings the ship along the top lane to the right (true) or left exit berth in 1 s. It wins over a
    // departure from the dock still under way: that departure stops where it is and is forgotten.
    void SetExit(bool isRight);

private:
    engine::Ref<engine::Tween> _departure;
    bool _exitSet = false;
};

}  // namespace skerry
