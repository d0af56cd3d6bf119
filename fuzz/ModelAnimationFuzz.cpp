// Fuzzes model animation data (clips, states, triggers) read against the game's built atlases.
#include "ControllerCheck.h"
#include "FuzzSupport.h"
#include "engine/Assets.h"
#include "engine/DataReader.h"

namespace skerry_fuzz {

// Parses the input as JSON, builds an animator controller from it and hands that to
// CheckController. Both kinds of refusal must give a reason. The static assets are opened on the
// first input and shared by all later ones.
int FuzzModelAnimation(const uint8_t* data, size_t size) {
    static engine::Assets s_assets(AssetsRoot());
    std::string why;
    const nlohmann::json doc = engine::ParseJsonText(std::string(reinterpret_cast<const char*>(data), size), why);
    if (doc.is_discarded()) {
        SKERRY_FUZZ_CHECK(!why.empty());
        return 0;
    }
    std::string error;
    auto c = engine::AnimatorController::FromJson(s_assets, doc, "Troops", k_File, error);
    if (!c) {
        SKERRY_FUZZ_CHECK(IsFileFieldReason(error));
        return 0;
    }
    SKERRY_FUZZ_CHECK(error.empty());
    CheckController(*c);
    return 0;
}

}  // namespace skerry_fuzz
