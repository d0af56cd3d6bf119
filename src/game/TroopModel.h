// A troop kind's model file ("Models/<InternalName>.json") and the template object it builds.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/Math.h"
#include "engine/ModelAnimator.h"
#include "engine/Prefab.h"
#include "engine/render/Sprite.h"

namespace engine {
class Assets;
}

namespace skerry {

// File format (every field but the clip data optional):
//   {"atlas": "Troops",                              frames' atlas unless a clip names its own
//    "body":   {"position": [x, y, z], "scale": s},  the animated sprite under the model root
//    "shadow": {"atlas": "Game", "sprite": "troop_shadow", "position": [x, y, z], "scale": s},
//    "clips": {...}, "states": [...], "triggers": {...}}   see engine::AnimatorController::FromJson
// "scale" is a number or [x, y, z], never 0. Positions and scales are local to the model root, whose own
// transform belongs to the troop (size, facing).
//
// The template: a root named after the file with a SortGroup (the troop sets its order), a child
// "Shadow" drawing the shadow below the body, and a child "Body" with the SpriteRenderer and the
// ModelAnimator that drives it, showing the standing clip's first frame from the start.
class TroopModel {
public:
    struct Placement {
        engine::Vec3 Position;
        engine::Vec3 Scale{1, 1, 1};
    };

    static constexpr const char* k_BodyName = "Body";
    static constexpr const char* k_ShadowName = "Shadow";
    static constexpr int k_ShadowOrder = -1;  // member order inside the group; the body draws at 0

    // Asset loader for "Models/NAME". A fault (unknown field or clip, a frame missing from its atlas, a
    // bad number) returns null with `error` = "file: field: reason".
    static std::shared_ptr<TroopModel> LoadAsset(engine::Assets& assets, const std::string& path,
                                                 std::string& error);
    // The same from a document already parsed; `file` names it in messages, `name` becomes Name.
    static std::shared_ptr<TroopModel> FromJson(engine::Assets& assets, const nlohmann::json& doc,
                                                const std::string& file, const std::string& name,
                                                std::string& error);

    // Positions and scales a file may give, local to a root about one tile (one unit) across: a model
    // drawn a hundred tiles away or a hundred times its size is a typing mistake, not a look.
    static constexpr float k_MaxOffset = 100;
    static constexpr float k_MinScale = 0.001f;  // in size, either sign (a negative scale mirrors)
    static constexpr float k_MaxScale = 100;

    // A stand-in for a kind whose file is missing or broken: the body shows `sprite` (the fallback
    // sprite) still, with no animator and no shadow, so the troop plays all the same.
    static std::shared_ptr<TroopModel> Fallback(const std::string& name,
                                                std::shared_ptr<const engine::Sprite> sprite);

    std::string Name;
    std::string AtlasName;
    std::shared_ptr<const engine::AnimatorController> Controller;  // null for a fallback
    std::shared_ptr<const engine::Sprite> StillSprite;             // a fallback's body
    Placement Body;
    std::shared_ptr<const engine::Sprite> ShadowSprite;  // null: no shadow
    Placement Shadow;
    // Built once from the fields above; clone it under the troop's model holder.
    engine::PrefabRef Template;
};

}  // namespace skerry
