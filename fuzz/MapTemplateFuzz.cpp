// Fuzzes map template files: a loaded map has 54 tiles in place, difficulties in range and its four
// points finite, near the grid and on land or an island.
#include <cmath>

#include "FuzzSupport.h"
#include "game/MapTemplate.h"

namespace skerry_fuzz {

int FuzzMapTemplate(const uint8_t* data, size_t size) {
    using skerry::MapTemplate;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto t = MapTemplate::FromJson(k_File, text, error);
    if (!t) {
        SKERRY_FUZZ_CHECK(IsFileFieldReason(error));
        return 0;
    }
    SKERRY_FUZZ_CHECK(error.empty());
    SKERRY_FUZZ_CHECK(t->Tiles.size() == 54);
    for (size_t i = 0; i < t->Tiles.size(); ++i) {
        const MapTemplate::TileEntry& cell = t->Tiles[i];
        SKERRY_FUZZ_CHECK(cell.Coordinates.X == static_cast<int>(i % 6));
        SKERRY_FUZZ_CHECK(cell.Coordinates.Y == static_cast<int>(i / 6));
        SKERRY_FUZZ_CHECK(cell.Difficulty >= MapTemplate::k_MinDifficulty &&
                          cell.Difficulty <= MapTemplate::k_MaxDifficulty);
    }
    for (engine::Vec3 p : {t->SpawnPosition, t->StartPosition, t->ExitLeftPosition, t->ExitRightPosition}) {
        SKERRY_FUZZ_CHECK(Within(p, MapTemplate::k_MaxOffset));
        const long x = std::lround(p.x + 2.5f), y = std::lround(p.z + 2.8f);
        SKERRY_FUZZ_CHECK(x >= 0 && x < 6 && y >= 0 && y < 9);
        SKERRY_FUZZ_CHECK(t->At(static_cast<int>(x), static_cast<int>(y)).Type != skerry::TileType::empty);
    }
    SKERRY_FUZZ_CHECK(t->Picture().size() == 9 * 7);
    return 0;
}

}  // namespace skerry_fuzz
