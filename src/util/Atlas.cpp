// Sprite atlas lookup.
#include "util/Atlas.h"

#include "engine/Engine.h"

namespace skerry {

std::map<std::string, std::shared_ptr<engine::SpriteAtlas>> Atlas::atlasDictionary;
std::shared_ptr<const engine::Sprite> Atlas::_nullSprite;

std::shared_ptr<const engine::Sprite> Atlas::GetSprite(const std::string& atlasName,
                                                       const std::string& spriteName) {
    // A lookup by name with no object at hand, often for a prefab being built off-scene.
    engine::Engine* e = engine::Engine::Current();
    auto it = atlasDictionary.find(atlasName);
    if (it == atlasDictionary.end() && e) {
        // A failed load is tried again, but the assets read the files again only once they change.
        if (auto atlas = e->GetAssets().Load<engine::SpriteAtlas>("Atlas/" + atlasName))
            it = atlasDictionary.emplace(atlasName, atlas).first;
    }
    if (it != atlasDictionary.end()) {
        if (auto sprite = it->second->Find(spriteName)) return sprite;
        // A name the atlas lacks (a map legend's, say) would only show as the placeholder: say which,
        // once (the assets drop a message said before).
        if (e)
            e->GetAssets().ReportProblem((e->GetAssets().Root() / ("Atlas/" + atlasName + ".json")).string() +
                                         ": has no sprite \"" + spriteName + "\"; the placeholder is drawn");
    }
    return NullSprite();
}

std::shared_ptr<const engine::Sprite> Atlas::NullSprite() {
    // Asked for by the same lookups by name, with no object at hand.
    engine::Engine* e = engine::Engine::Current();
    if (!_nullSprite && e) _nullSprite = e->GetAssets().Load<engine::Sprite>("Atlas/nullSpriteRelease");
    return _nullSprite;
}

void Atlas::ClearCache() {
    atlasDictionary.clear();
    _nullSprite.reset();
}

}  // namespace skerry
