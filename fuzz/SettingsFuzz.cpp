// Fuzzes the stored settings file: whatever it holds, loading never fails the run, a refusal names the
// file, and what was read survives a write and a second read unchanged.
#include <unistd.h>

#include <fstream>
#include <map>

#include "FuzzSupport.h"
#include "engine/Settings.h"

namespace skerry_fuzz {

namespace {
std::map<std::string, int> Values(const engine::Settings& s) {
    std::map<std::string, int> out;
    for (const std::string& key : s.Keys()) out[key] = s.GetInt(key);
    return out;
}
}  // namespace

int FuzzSettings(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    // In memory where there is such a folder: every write syncs to the disk, which would be nearly all
    // of the harness's time.
    static const fs::path s_dir =
        (fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()) /
        ("skerry-fuzz-settings-" + std::to_string(getpid()));
    const fs::path file = s_dir / "settings.json";
    std::error_code ec;
    fs::create_directories(s_dir, ec);
    for (const char* left : {".bad", ".tmp"}) fs::remove(file.string() + left, ec);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<long>(size));

    engine::Settings first = engine::Settings::AtFile(file);
    if (!first.LastError().empty()) SKERRY_FUZZ_CHECK(first.LastError().rfind(file.string() + ": ", 0) == 0);
    std::map<std::string, int> read = Values(first);
    // A write of a key of its own writes every value read; the file read back holds the same.
    const std::string mark = "FUZZ_WRITTEN";
    first.SetInt(mark, 7);
    read[mark] = 7;
    SKERRY_FUZZ_CHECK(Values(first) == read);
    engine::Settings second = engine::Settings::AtFile(file);
    SKERRY_FUZZ_CHECK(second.LastError().empty());
    SKERRY_FUZZ_CHECK(Values(second) == read);
    // Nothing of the player's is lost: a file that could not be read is kept aside whole.
    if (!first.LastError().empty() && fs::exists(file.string() + ".bad", ec)) {
        std::ifstream kept(file.string() + ".bad", std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()};
        SKERRY_FUZZ_CHECK(bytes == std::string(reinterpret_cast<const char*>(data), size));
    }
    SKERRY_FUZZ_CHECK(!fs::exists(file.string() + ".tmp", ec));
    return 0;
}

}  // namespace skerry_fuzz
