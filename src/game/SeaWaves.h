// Gentle wave crests drifting on the sea around and between the islands.
#pragma once

#include "engine/Component.h"

namespace skerry {

// Places its crests once, from the run's random generator, and lets each bob and fade on its own loop.
// They draw below every tile layer, so land laid over the sea hides them.
class SeaWaves : public engine::Component {
public:
    int Count = 14;

protected:
    void OnFirstFrame() override;
};

}  // namespace skerry
