// What the fuzz harnesses share: their entry points, the check that reports a finding, and the game's
// built assets.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/Math.h"

// A property every loaded result must have. A broken one aborts, so that libFuzzer keeps the input and
// the replay test fails; it stays on in release builds, unlike assert.
#define SKERRY_FUZZ_CHECK(condition)                                                 \
    do {                                                                             \
        if (!(condition)) skerry_fuzz::Finding(#condition, __FILE__, __LINE__); \
    } while (0)

namespace skerry_fuzz {

// One harness a loader: each reads `size` bytes as that loader's outside data and checks what it
// loaded (or that its refusal names the file). Always returns 0, as libFuzzer wants.
int FuzzMapTemplate(const uint8_t* data, size_t size);
int FuzzPieceTemplate(const uint8_t* data, size_t size);
int FuzzDrawList(const uint8_t* data, size_t size);
int FuzzTroopModel(const uint8_t* data, size_t size);
int FuzzModelAnimation(const uint8_t* data, size_t size);
int FuzzParticleEffect(const uint8_t* data, size_t size);
int FuzzAtlasIndex(const uint8_t* data, size_t size);
int FuzzScript(const uint8_t* data, size_t size);
int FuzzSettings(const uint8_t* data, size_t size);
int FuzzCommandLine(const uint8_t* data, size_t size);
int FuzzPicture(const uint8_t* data, size_t size);
int FuzzSound(const uint8_t* data, size_t size);
int FuzzFont(const uint8_t* data, size_t size);
int FuzzAssetPaths(const uint8_t* data, size_t size);

// The name every harness gives its input in messages.
inline constexpr const char* k_File = "fuzz.json";

// Prints the broken property and aborts.
[[noreturn]] void Finding(const char* what, const char* file, int line);
// Where a harness writes its input as a file: in memory where there is such a folder. Names in it carry
// the process id, so fuzzers run side by side do not share them.
std::filesystem::path ScratchFolder();
// Removes `Path` (a file or a whole folder) when it goes out of scope, so a harness leaves nothing behind.
struct RemovedAfter {
    std::filesystem::path Path;
    ~RemovedAfter() {
        std::error_code ec;
        std::filesystem::remove_all(Path, ec);
    }
};
// The game's built assets: $SKERRY_FUZZ_ASSETS, else the build's own folder.
std::filesystem::path AssetsRoot();
// A refusal in the loaders' form: "fuzz.json: FIELD: REASON", each part present, or for text the JSON
// parser refused "fuzz.json:LINE:COLUMN: not valid JSON" or "fuzz.json: not valid JSON (REASON)".
// Printed when SKERRY_FUZZ_VERBOSE is set.
bool IsFileFieldReason(const std::string& error);

inline bool Within(double v, double min, double max) {
    return std::isfinite(v) && v >= min && v <= max;
}
inline bool Within(engine::Vec3 v, double limit) {
    return Within(v.x, -limit, limit) && Within(v.y, -limit, limit) && Within(v.z, -limit, limit);
}

}  // namespace skerry_fuzz
