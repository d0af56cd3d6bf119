// Fuzzes the resolution of asset names against a hostile tree: the input builds a small assets folder
// of folders, files and symlinks (loops, links out of the root, to FIFOs, to devices, to the root's
// parent), then asks for the names in its tail. Whatever is handed out is a regular file (or a folder)
// inside the root once links are followed, and can be read without blocking; anything else is refused
// with a message.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "engine/Assets.h"

namespace skerry_fuzz {

namespace {

namespace fs = std::filesystem;

// The names the tree is made of, so that links and asked-for names meet often.
const char* const k_Names[] = {"a", "b", "Map", "x.json", "y.png", "z"};
const char* const k_Folders[] = {"", "a", "a/b"};
constexpr size_t k_MaxEntries = 24;
constexpr size_t k_MaxQueries = 8;

bool IsInside(const fs::path& file, const fs::path& root) {
    std::error_code ec;
    const fs::path real = fs::canonical(file, ec);
    if (ec) return false;
    auto [r, f] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
    return r == root.end();
}

}  // namespace

int FuzzAssetPaths(const uint8_t* data, size_t size) {
    static const fs::path s_base = ScratchFolder() / ("skerry-fuzz-assets-" + std::to_string(getpid()));
    const fs::path root = s_base / "assets";
    std::error_code ec;
    fs::remove_all(s_base, ec);
    const RemovedAfter cleanUp{s_base};
    fs::create_directories(root, ec);
    SKERRY_FUZZ_CHECK(!ec);
    // A file beside the root, for links out of it to reach.
    std::ofstream(s_base / "outside.json") << "{\"out\": 1}";

    // Entries of three bytes: what, where, and what it points at. A zero byte ends the tree.
    size_t at = 0;
    for (size_t n = 0; n < k_MaxEntries && at + 3 <= size && data[at] != 0; ++n, at += 3) {
        const uint8_t what = data[at];
        const fs::path where =
            root / k_Folders[data[at + 1] % std::size(k_Folders)] / k_Names[(data[at + 1] / 3) % std::size(k_Names)];
        const uint8_t to = data[at + 2];
        const fs::path target = fs::path(k_Folders[to % std::size(k_Folders)]) / k_Names[(to / 3) % std::size(k_Names)];
        fs::create_directories(where.parent_path(), ec);
        // Only new names: writing through an earlier FIFO (or a link to one) would block the harness.
        struct stat seen {};
        if (::lstat(where.c_str(), &seen) == 0 || errno != ENOENT) continue;
        switch (what % 9) {
            case 0: fs::create_directory(where, ec); break;
            case 1: std::ofstream(where) << "{\"n\": " << int{to} << "}"; break;
            case 2: fs::create_symlink(root / target, where, ec); break;          // within the root
            case 3: fs::create_symlink(k_Names[to % std::size(k_Names)], where, ec); break;  // beside itself
            case 4: fs::create_symlink(where.filename(), where, ec); break;       // to itself: a loop
            case 5: fs::create_symlink(s_base / "outside.json", where, ec); break;  // out of the root
            case 6: ::mkfifo(where.c_str(), 0600); break;
            case 7: fs::create_symlink(to % 2 ? "/dev/zero" : "/dev/null", where, ec); break;
            default: fs::create_directory_symlink(to % 2 ? root : s_base, where, ec); break;  // folder loops
        }
    }
    if (at < size && data[at] == 0) ++at;

    engine::Assets assets(root);
    const fs::path realRoot = fs::canonical(root, ec);
    const std::string tail(reinterpret_cast<const char*>(data) + std::min(at, size), size - std::min(at, size));
    size_t start = 0;
    for (size_t q = 0; q < k_MaxQueries && start <= tail.size(); ++q) {
        size_t end = tail.find('\n', start);
        if (end == std::string::npos) end = tail.size();
        const std::string name = tail.substr(start, end - start);
        start = end + 1;
        std::string error;
        const fs::path file = assets.Resolve(name, {"", ".json", ".png"}, error);
        if (file.empty()) {
            SKERRY_FUZZ_CHECK(!error.empty());
        } else {
            SKERRY_FUZZ_CHECK(fs::is_regular_file(file, ec));
            SKERRY_FUZZ_CHECK(IsInside(file, realRoot));
            std::string text;
            SKERRY_FUZZ_CHECK(engine::Assets::ReadText(file, text, error));
        }
        error.clear();
        const fs::path folder = assets.ResolveFolder(name, error);
        if (folder.empty())
            SKERRY_FUZZ_CHECK(!error.empty());
        else
            SKERRY_FUZZ_CHECK(fs::is_directory(folder, ec) && IsInside(folder, realRoot));
        error.clear();
        const nlohmann::json doc = assets.ReadJson(name, error);
        SKERRY_FUZZ_CHECK(doc.is_discarded() == !error.empty());
        if (end == tail.size()) break;
    }
    return 0;
}

}  // namespace skerry_fuzz
