// Sprite atlas lookup.
#include "util/Atlas.h"

#include "engine/Engine.h"
#include "game/GameContext.h"

namespace skerry {

std::shared_ptr<const engine::Sprite> Atlas::GetSprite(const std::string& atlasName,
                                                       const std::string& spriteName) {
    // A lookup by name with no object at hand, often for a prefab being built off-scene: the run's.
    GameContext* run = GameContext::Current();
    if (!run) return nullptr;
    engine::Engine* e = &run->GetEngine();
    auto& atlases = run->Run().Atlases;  // atlasDictionary
    auto it = atlases.find(atlasName);
    if (it == atlases.end()) {
        // A failed load is tried again, but the assets read the files again only once they change.
        if (auto atlas = e->GetAssets().Load<engine::SpriteAtlas>("Atlas/" + atlasName))
            it = atlases.emplace(atlasName, atlas).first;
    }
    if (it != atlases.end()) {
        if (auto sprite = it->second->Find(spriteName)) return sprite;
        // A name the atlas lacks (a map legend's, say) would only show as the placeholder: say which,
        // once (the assets drop a message said before).
        e->GetAssets().ReportProblem((e->GetAssets().Root() / ("Atlas/" + atlasName + ".json")).string() +
                                     ": has no sprite \"" + spriteName + "\"; the placeholder is drawn");
    }
    return NullSprite();
}

std::shared_ptr<const engine::Sprite> Atlas::NullSprite() {
    // Asked for by the same lookups by name, with no object at hand.
    GameContext* run = GameContext::Current();
    if (!run) return nullptr;
    std::shared_ptr<const engine::Sprite>& sprite = run->Run().NullSprite;  // _nullSprite
    if (!sprite) sprite = run->GetEngine().GetAssets().Load<engine::Sprite>("Atlas/nullSpriteRelease");
    return sprite;
}

void Atlas::ClearCache() {
    if (GameContext* run = GameContext::Current()) {
        run->Run().Atlases.clear();
        run->Run().NullSprite.reset();
    }
}

}  // namespace skerry
