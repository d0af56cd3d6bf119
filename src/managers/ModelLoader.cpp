// Loading the troop models of the whole roster.
#include "managers/ModelLoader.h"

#include "engine/Engine.h"
#include "game/TroopModel.h"
#include "util/Atlas.h"

namespace skerry {

void ModelLoader::OnCreate() {
    s_instance = this;
    LoadAllModels();
}

engine::PrefabRef ModelLoader::GetModelTemplate(AgentType type) const {
    auto it = _models.find(type);
    return it == _models.end() ? nullptr : it->second;
}

void ModelLoader::LoadAllModels() {
    engine::Engine* e = Object().GetEngine();
    if (!e) return;
    for (const AgentData& record : AgentData::Agents()) {
        if (_models.count(record.Type)) continue;
        // A missing or broken file is reported by the asset loader; the kind still plays, drawn with the
        // fallback sprite, so a fight can still be won and lost.
        auto model = e->GetAssets().Load<TroopModel>("Models/" + record.InternalName);
        if (!model) model = TroopModel::Fallback(record.InternalName, Atlas::NullSprite());
        _models.emplace(record.Type, model->Template);
    }
}

}  // namespace skerry
