// Fuzzes particle effect files: a loaded effect has every number finite and in its range, so that no
// effect can emit more than a bounded number of particles or send them to infinity.
#include "FuzzSupport.h"
#include "engine/DataReader.h"
#include "engine/ParticleEffect.h"

namespace skerry_fuzz {

int FuzzParticleEffect(const uint8_t* data, size_t size) {
    using D = engine::ParticleEffectData;
    std::string why;
    const nlohmann::json doc = engine::ParseJsonText(std::string(reinterpret_cast<const char*>(data), size), why);
    if (doc.is_discarded()) {
        SKERRY_FUZZ_CHECK(!why.empty());
        return 0;
    }
    std::string error;
    auto d = D::FromJson(doc, k_File, "Fuzz", error);
    if (!d) {
        SKERRY_FUZZ_CHECK(IsFileFieldReason(error));
        return 0;
    }
    SKERRY_FUZZ_CHECK(error.empty());
    SKERRY_FUZZ_CHECK(Within(d->Duration, 0, D::k_MaxDuration));
    SKERRY_FUZZ_CHECK(d->Burst >= 0 && d->Burst <= D::k_MaxBurst);
    SKERRY_FUZZ_CHECK(Within(d->Rate, 0, D::k_MaxRate));
    SKERRY_FUZZ_CHECK(d->Burst + d->Rate * d->Duration <= D::k_MaxBurst + D::k_MaxRate * D::k_MaxDuration);
    SKERRY_FUZZ_CHECK(d->LifetimeMin > 0 && d->LifetimeMin <= d->LifetimeMax &&
                      Within(d->LifetimeMax, 0, D::k_MaxLifetime));
    SKERRY_FUZZ_CHECK(d->SpeedMin <= d->SpeedMax && Within(d->SpeedMin, -D::k_MaxSpeed, D::k_MaxSpeed) &&
                      Within(d->SpeedMax, -D::k_MaxSpeed, D::k_MaxSpeed));
    SKERRY_FUZZ_CHECK(d->SpinMin <= d->SpinMax && Within(d->SpinMin, -D::k_MaxSpin, D::k_MaxSpin) &&
                      Within(d->SpinMax, -D::k_MaxSpin, D::k_MaxSpin));
    SKERRY_FUZZ_CHECK(Within(d->Gravity, -D::k_MaxGravity, D::k_MaxGravity));
    SKERRY_FUZZ_CHECK(Within(d->Drag, 0, D::k_MaxDrag));
    SKERRY_FUZZ_CHECK(Within(d->ShapeRadius, 0, D::k_MaxShapeRadius));
    SKERRY_FUZZ_CHECK(d->SortOrder >= -D::k_MaxSortOrder && d->SortOrder <= D::k_MaxSortOrder);
    SKERRY_FUZZ_CHECK(!d->ColorOverLife.empty() && !d->SizeOverLife.empty());
    for (const engine::ColorKey& k : d->ColorOverLife) {
        SKERRY_FUZZ_CHECK(Within(k.T, 0, 1));
        for (float c : {k.Color.r, k.Color.g, k.Color.b, k.Color.a}) SKERRY_FUZZ_CHECK(Within(c, 0, 1));
    }
    for (const engine::SizeKey& k : d->SizeOverLife)
        SKERRY_FUZZ_CHECK(Within(k.T, 0, 1) && Within(k.Size, 0, D::k_MaxSize));
    // What a particle looks like over its life stays finite and in range, between keys too.
    for (float t : {0.0f, 0.25f, 0.5f, 0.999f, 1.0f}) {
        const engine::Rgba c = d->ColorAt(t);
        for (float v : {c.r, c.g, c.b, c.a}) SKERRY_FUZZ_CHECK(Within(v, 0, 1));
        SKERRY_FUZZ_CHECK(Within(d->SizeAt(t), 0, D::k_MaxSize));
    }
    return 0;
}

}  // namespace skerry_fuzz
