// Fuzzes piece template files: a loaded piece has its centre cell, a price in range and five finite
// troop places, each on one of its land cells.
#include <cmath>

#include "FuzzSupport.h"
#include "game/PieceTemplate.h"

namespace skerry_fuzz {

int FuzzPieceTemplate(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto t = skerry::PieceTemplate::FromJson(k_File, text, error);
    if (!t) {
        SKERRY_FUZZ_CHECK(IsFileFieldReason(error));
        return 0;
    }
    SKERRY_FUZZ_CHECK(error.empty());
    SKERRY_FUZZ_CHECK(t->Cells[4]);
    SKERRY_FUZZ_CHECK(t->Price >= 0 && t->Price <= 999);
    SKERRY_FUZZ_CHECK(t->SpawnPositions.size() == 5);
    for (engine::Vec3 p : t->SpawnPositions) {
        SKERRY_FUZZ_CHECK(Within(p, 1.5) && p.y == 0);
        bool onLand = false;
        for (int i = 0; i < 9; ++i)
            onLand = onLand || (t->Cells[static_cast<size_t>(i)] && std::fabs(p.x - (i % 3 - 1)) <= 0.5f &&
                                std::fabs(p.z - (1 - i / 3)) <= 0.5f);
        SKERRY_FUZZ_CHECK(onLand);
    }
    return 0;
}

}  // namespace skerry_fuzz
