// The model catalogue: loads every troop kind's model once and hands out its template by kind.
#pragma once

#include <map>

#include "engine/Component.h"
#include "engine/Prefab.h"
#include "engine/Ref.h"
#include "game/AgentData.h"
#include "game/GameContext.h"

namespace skerry {

// Place it in a scene before the first troop is set up: it loads everything in its creation hook.
class ModelLoader : public engine::Component {
public:
    // The last model catalogue created (null once it is destroyed, or before any).
    static ModelLoader* Instance() { return s_instance.Get(); }

    // The model template of kind `type`: its own, or a fallback showing the fallback sprite when its file
    // is missing or broken; null only for a kind outside the roster. The answer never changes after
    // creation; clone it under the troop's model holder.
    engine::PrefabRef GetModelTemplate(AgentType type) const;

protected:
    void OnCreate() override;

private:
    // Loads "Models/" + InternalName for each roster record whose kind has no model yet.
    void LoadAllModels();

    static constexpr Published<ModelLoader, &GamePart::Models> s_instance{};
    std::map<AgentType, engine::PrefabRef> _models;
};

}  // namespace skerry
