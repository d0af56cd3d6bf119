// Checking the assets no game can start without.
#include "game/RequiredAssets.h"

#include <filesystem>

#include "engine/Assets.h"
#include "engine/render/Fonts.h"
#include "engine/render/SpriteAtlas.h"
#include "game/MapTemplate.h"
#include "game/PieceTemplate.h"

namespace skerry {

AssetProblem SplitAssetMessage(const std::string& message) {
    size_t colon = message.find(": ");
    if (colon == std::string::npos) return {"", message};
    return {message.substr(0, colon), message.substr(colon + 2)};
}

std::optional<AssetProblem> CheckRequiredAssets(engine::Assets& assets) {
    std::error_code ec;
    if (std::filesystem::is_empty(assets.Root(), ec) || ec)
        return AssetProblem{assets.Root().string(), "the assets folder is empty or cannot be read"};
    std::string error;
    for (const char* map : {"Map/Map_Start", "Map/Map"})
        if (!assets.Load<MapTemplate>(map, error)) return SplitAssetMessage(error);
    // The shop sells nothing else: without its draws the first fight could never be reached. Loading
    // the list loads every piece it names, and its message carries the piece's own.
    if (!assets.Load<DrawList>("Pieces/DrawList", error)) return SplitAssetMessage(error);
    // Every atlas a sprite is asked of; a sprite missing from one of them falls back, a whole atlas not.
    for (const char* atlas :
         {"Atlas/Boot", "Atlas/Game", "Atlas/Islands", "Atlas/Props", "Atlas/Troops", "Atlas/UI"})
        if (!assets.Load<engine::SpriteAtlas>(atlas, error)) return SplitAssetMessage(error);
    if (!assets.Load<engine::Fonts>(engine::Fonts::k_AssetPath, error)) return AssetProblem{"font", error};
    return std::nullopt;
}

}  // namespace skerry
