// The assets no game can start without, checked before the first frame.
#pragma once

#include <optional>
#include <string>

namespace engine {
class Assets;
}

namespace skerry {

// What stops the game: the file (or folder) and, in plain words, why.
struct AssetProblem {
    std::string File;
    std::string Reason;
};

// Splits a loader's message "FILE: reason" into its file and its reason (all reason when no file).
AssetProblem SplitAssetMessage(const std::string& message);

// Loads the run of islands, every map template it lists and `chosenMap` (a map played over the run, when
// not empty), the draw list each of them names (and the pieces it names), the sprite atlases the game
// draws from and the interface font (so later loads find them cached). The first that is missing or
// refused, or the empty assets folder; nothing when the game can start.
std::optional<AssetProblem> CheckRequiredAssets(engine::Assets& assets, const std::string& chosenMap = {});

}  // namespace skerry
