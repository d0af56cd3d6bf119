// The run of islands as data: which map each island plays and how its enemies grow along the run.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Assets;
}

namespace skerry {

// "Map/Run.json":
//   {"islands": [{"map": "Map/Map_Start"}, {"map": "Map/Map", "raise": 0}, ...],
//    "repeatFrom": 2, "raisePerRepeat": 1,
//    "growth": {"mostSkulls": 5, "smallIsland": 2, "smallEvery": 2, "smallMostSkulls": 3}}
// Island n of a run (n − 1 maps won) plays entry n of `islands`; past the last entry the run goes round
// the entries from `repeatFrom` (1 is the first) again and again, every round `raisePerRepeat` more
// than the last. An entry's `raise` (default 0) is how much stronger its enemy islands play than the map
// draws them, as `growth` says: an island drawn with more than `smallIsland` skulls gains one skull per
// raise up to `mostSkulls`; a smaller one (a guard that a starting squad must still beat) gains one per
// `smallEvery` raises, up to `smallMostSkulls`. No island ever loses a skull it was drawn with.
struct IslandRun {
    static constexpr const char* k_Path = "Map/Run";
    static constexpr int k_MaxRaise = 1000;

    struct Entry {
        std::string Map;  // an asset path, "Map/Map_Start"
        int Raise = 0;
    };
    struct Growth {
        int MostSkulls = 5;
        int SmallIsland = 2;
        int SmallEvery = 2;
        int SmallMostSkulls = 3;
    };

    std::vector<Entry> Islands;
    int RepeatFrom = 1;  // 1-based, as the file writes it
    int RaisePerRepeat = 0;
    Growth Grow;

    // The map and the raise of the island after `mapCount` maps won (below 0: the first island).
    Entry At(int32_t mapCount) const;
    // The difficulty (skulls − 1) an enemy island drawn at `difficulty` plays at with `raise`.
    int Difficulty(int difficulty, int raise) const;
    // The first island that plays `map`, as a count of maps won before it; none when it is not listed.
    std::optional<int32_t> FirstIslandOf(const std::string& map) const;
    // Every map the run plays, each once, in the order first listed.
    std::vector<std::string> Maps() const;

    static std::shared_ptr<IslandRun> LoadAsset(engine::Assets& assets, const std::string& path,
                                                std::string& error);
    static std::shared_ptr<IslandRun> FromJson(const std::string& file, const std::string& text,
                                               std::string& error);
};

}  // namespace skerry
