// Checking the assets no game can start without.
#include "game/RequiredAssets.h"

#include <filesystem>
#include <vector>

#include "engine/Assets.h"
#include "engine/render/Fonts.h"
#include "engine/render/SpriteAtlas.h"
#include "game/IslandRun.h"
#include "game/MapTemplate.h"
#include "game/PieceTemplate.h"

namespace skerry {

AssetProblem SplitAssetMessage(const std::string& message) {
    size_t colon = message.find(": ");
    if (colon == std::string::npos) return {"", message};
    return {message.substr(0, colon), message.substr(colon + 2)};
}

std::optional<AssetProblem> CheckRequiredAssets(engine::Assets& assets, const std::string& chosenMap) {
    std::error_code ec;
    if (std::filesystem::is_empty(assets.Root(), ec) || ec)
        return AssetProblem{assets.Root().string(), "the assets folder is empty or cannot be read"};
    std::string error;
    std::shared_ptr<IslandRun> run = assets.Load<IslandRun>(IslandRun::k_Path, error);
    if (!run) return SplitAssetMessage(error);
    std::vector<std::string> maps = run->Maps();
    if (!chosenMap.empty()) maps.push_back(chosenMap);
    // The scene's own list, for a game that comes with its map.
    std::vector<std::string> drawLists = {MapTemplate::k_DefaultDrawList};
    for (const std::string& path : maps) {
        std::shared_ptr<MapTemplate> map = assets.Load<MapTemplate>(path, error);
        if (!map) return SplitAssetMessage(error);
        drawLists.push_back(map->DrawList);
    }
    // The shop sells nothing else: without its draws the first fight could never be reached. Loading
    // a list loads every piece it names, and its message carries the piece's own.
    for (const std::string& list : drawLists)
        if (!assets.Load<DrawList>("Pieces/" + list, error)) return SplitAssetMessage(error);
    // Every atlas a sprite is asked of; a sprite missing from one of them falls back, a whole atlas not.
    for (const char* atlas :
         {"Atlas/Boot", "Atlas/Game", "Atlas/Islands", "Atlas/Props", "Atlas/Troops", "Atlas/UI"})
        if (!assets.Load<engine::SpriteAtlas>(atlas, error)) return SplitAssetMessage(error);
    if (!assets.Load<engine::Fonts>(engine::Fonts::k_AssetPath, error)) return AssetProblem{"font", error};
    return std::nullopt;
}

}  // namespace skerry
