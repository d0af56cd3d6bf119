// Fuzzes the shop's draw list: a loaded list has at least one draw, each naming two pieces that loaded
// (from the game's own piece templates) by bare name.
#include "FuzzSupport.h"
#include "engine/Assets.h"
#include "game/PieceTemplate.h"

namespace skerry_fuzz {

int FuzzDrawList(const uint8_t* data, size_t size) {
    static engine::Assets s_assets(AssetsRoot());
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto list = skerry::DrawList::FromJson(s_assets, k_File, text, error);
    if (!list) {
        SKERRY_FUZZ_CHECK(IsFileFieldReason(error));
        return 0;
    }
    SKERRY_FUZZ_CHECK(error.empty());
    SKERRY_FUZZ_CHECK(!list->Draws.empty());
    SKERRY_FUZZ_CHECK(list->Names.size() == list->Draws.size());
    for (size_t i = 0; i < list->Draws.size(); ++i) {
        SKERRY_FUZZ_CHECK(list->Draws[i].PieceA && list->Draws[i].PieceB);
        for (const std::string& name : {list->Names[i].first, list->Names[i].second})
            SKERRY_FUZZ_CHECK(!name.empty() && name.find_first_of("/\\.") == std::string::npos);
    }
    return 0;
}

}  // namespace skerry_fuzz
