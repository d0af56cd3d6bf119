// Zones: the once-per-troop overlap report and the zone template.
#include "game/ZoneEffect.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/SphereCollider.h"
#include "game/Agent.h"

namespace skerry {

ZoneEffect& ZoneEffect::BuildTemplate(engine::SceneObject& o) {
    ZoneEffect& zone = o.AddComponent<ZoneEffect>();
    auto& trigger = o.AddComponent<engine::SphereCollider>();
    trigger.Radius = k_Radius;
    trigger.IsTrigger = true;
    return zone;
}

void ZoneEffect::OnOverlapEnter(engine::SphereCollider& other) {
    // Only the troop's own object: its children (and anything else with a collider) are not troops.
    Agent* troop = other.Object().GetComponent<Agent>();
    if (!troop) return;
    int32_t id = troop->Object().Id();
    if (std::find(EntitiesIDs.begin(), EntitiesIDs.end(), id) != EntitiesIDs.end()) return;
    EntitiesIDs.push_back(id);
    // Logged on recording, handler or not, and before the handler, so the report shows what the zone
    // saw ahead of whatever the handler sets off.
    if (engine::Engine* e = Object().GetEngine())
        e->GetReport().LogEvent("zone", {{"zone", Object().Id()}, {"id", id}});
    // A copy, so a handler that replaces or clears OnEntityEnter does not destroy the one running.
    if (auto handler = OnEntityEnter) handler(*troop, *this);
}

}  // namespace skerry
