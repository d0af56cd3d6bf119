// Fuzzes troop model files: a loaded model has finite placements in range, a shadow sprite when it asks
// for one, a sound animator controller and its template.
#include "ControllerCheck.h"
#include "FuzzSupport.h"
#include "engine/Assets.h"
#include "engine/DataReader.h"
#include "game/TroopModel.h"

namespace skerry_fuzz {

int FuzzTroopModel(const uint8_t* data, size_t size) {
    using skerry::TroopModel;
    static engine::Assets s_assets(AssetsRoot());
    std::string why;
    const nlohmann::json doc = engine::ParseJsonText(std::string(reinterpret_cast<const char*>(data), size), why);
    if (doc.is_discarded()) {
        SKERRY_FUZZ_CHECK(!why.empty());
        return 0;
    }
    std::string error;
    auto m = TroopModel::FromJson(s_assets, doc, k_File, "Fuzz", error);
    if (!m) {
        SKERRY_FUZZ_CHECK(IsFileFieldReason(error));
        return 0;
    }
    SKERRY_FUZZ_CHECK(error.empty());
    SKERRY_FUZZ_CHECK(m->Name == "Fuzz" && !m->AtlasName.empty());
    for (const TroopModel::Placement& p : {m->Body, m->Shadow}) {
        SKERRY_FUZZ_CHECK(Within(p.Position, TroopModel::k_MaxOffset));
        for (float s : {p.Scale.x, p.Scale.y, p.Scale.z})
            SKERRY_FUZZ_CHECK(Within(std::fabs(s), TroopModel::k_MinScale, TroopModel::k_MaxScale));
    }
    SKERRY_FUZZ_CHECK(doc.contains("shadow") == (m->ShadowSprite != nullptr));
    SKERRY_FUZZ_CHECK(m->Controller && m->Template);
    CheckController(*m->Controller);
    return 0;
}

}  // namespace skerry_fuzz
