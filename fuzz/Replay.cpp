// Replays saved fuzz inputs through their harness: skerry_fuzz_replay HARNESS FOLDER... runs every file
// of each folder (names starting with '.' excepted), in name order. A broken check aborts; a folder
// that is missing, or a harness with no input at all, fails.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "FuzzSupport.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    using Harness = int (*)(const uint8_t*, size_t);
    // A name must match a key here exactly, case included; a harness that has no entry can't be
    // replayed and ends in the usage message with exit code 2.
    const std::map<std::string, Harness> harnesses = {
        {"MapTemplate", skerry_fuzz::FuzzMapTemplate},       {"PieceTemplate", skerry_fuzz::FuzzPieceTemplate},
        {"DrawList", skerry_fuzz::FuzzDrawList},             {"TroopModel", skerry_fuzz::FuzzTroopModel},
        {"ModelAnimation", skerry_fuzz::FuzzModelAnimation}, {"ParticleEffect", skerry_fuzz::FuzzParticleEffect},
        {"AtlasIndex", skerry_fuzz::FuzzAtlasIndex},         {"Script", skerry_fuzz::FuzzScript},
        {"Settings", skerry_fuzz::FuzzSettings},             {"CommandLine", skerry_fuzz::FuzzCommandLine},
        {"Picture", skerry_fuzz::FuzzPicture},               {"Sound", skerry_fuzz::FuzzSound},
        {"Font", skerry_fuzz::FuzzFont},                     {"AssetPaths", skerry_fuzz::FuzzAssetPaths},
    };
    // The count is tested first, so argv[1] is read only when it exists, and the lookup guarantees
    // that at() below finds its key.
    if (argc < 3 || !harnesses.count(argv[1])) {
        std::fprintf(stderr, "usage: skerry_fuzz_replay HARNESS FOLDER...\n");
        return 2;
    }
    const Harness harness = harnesses.at(argv[1]);
    int replayed = 0;
    for (int i = 2; i < argc; ++i) {
        std::error_code ec;
        // Folders are checked one by one as they are reached, so inputs of earlier folders have
        // already run when a later one turns out to be missing.
        if (!fs::is_directory(argv[i], ec)) {
            std::fprintf(stderr, "%s: not a folder\n", argv[i]);
            return 1;
        }
        std::vector<fs::path> files;
        for (const fs::directory_entry& e : fs::directory_iterator(argv[i], ec))
            if (e.is_regular_file() && e.path().filename().string()[0] != '.') files.push_back(e.path());
        // Directory iteration has no specified order; sorting makes runs repeatable within each
        // folder, while folders keep their command line order.
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            std::ifstream in(file, std::ios::binary);
            const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            // Printed before the call and to unbuffered stderr, so when a check aborts, the last
            // name shown is the input that broke it.
            std::fprintf(stderr, "%s\n", file.string().c_str());
            harness(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            ++replayed;
        }
    }
    std::printf("%s: %d inputs replayed\n", argv[1], replayed);
    // The count spans all folders: one empty folder beside one with 3 files gives 3 and passes.
    if (replayed == 0) {
        std::fprintf(stderr, "%s: no inputs to replay\n", argv[1]);
        return 1;
    }
    return 0;
}
