// An area of the map that tells its creator about each troop coming into it, once per troop.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/Component.h"

namespace engine {
class SceneObject;
class SphereCollider;
}  // namespace engine

namespace skerry {

class Agent;

// Sits next to a trigger sphere on its object. Only colliders whose own object carries an Agent count
// (a troop's child or a shot does not), and each troop object counts once for the zone's whole life:
// leaving and coming back, or dying and returning from the pool, is not a new entry.
class ZoneEffect : public engine::Component {
public:
    // Trigger radius of the template: half a tile, so a zone covers one tile's middle.
    static constexpr float k_Radius = 0.5f;

    // Called with the troop and this zone the first time that troop enters; may be unset. It runs in
    // the physics phase of the frame and may destroy the zone or change the handler.
    std::function<void(Agent&, ZoneEffect&)> OnEntityEnter;
    // Object identities (SceneObject::Id) of the troops already recorded; it only grows.
    std::vector<int32_t> EntitiesIDs;

    // Builds the zone template under `o`: this component and its trigger sphere.
    static ZoneEffect& BuildTemplate(engine::SceneObject& o);

protected:
    void OnOverlapEnter(engine::SphereCollider& other) override;
};

}  // namespace skerry
