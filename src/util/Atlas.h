// Sprites by atlas name and sprite name, with atlases loaded once and a fallback sprite for misses.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/render/Sprite.h"
#include "engine/render/SpriteAtlas.h"
#include "game/GameContext.h"

namespace skerry {

class Atlas {
public:
    // The sprite `spriteName` of the atlas "Atlas/" + `atlasName`; the fallback sprite
    // "Atlas/nullSpriteRelease" for a missing atlas or sprite (null only if the fallback is missing too).
    // A sprite missing from a loaded atlas is reported to the assets once, by atlas file and name.
    static std::shared_ptr<const engine::Sprite> GetSprite(const std::string& atlasName,
                                                           const std::string& spriteName);
    // The fallback sprite alone (null if it is missing): what a troop with no model of its own shows.
    static std::shared_ptr<const engine::Sprite> NullSprite();
    // Forgets every atlas and the fallback; for tests that change the assets under a running program.
    static void ClearCache();

    static constexpr RunValue<&RunPart::Atlases> atlasDictionary{};
    static constexpr RunValue<&RunPart::NullSprite> _nullSprite{};
};

}  // namespace skerry
