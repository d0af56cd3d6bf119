// skerry_soundgen: synthesises the game's sound clips into a folder as 16-bit 44.1 kHz WAV files.
#include "Recipes.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

// Usage: skerry_soundgen OUTPUT_FOLDER [NAME...]
// With names, writes just those clips (and fails on a name it does not know); without, writes all.
int main(int argc, char** argv) {
    using soundgen::Recipe;
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER [NAME...]\nclips:", argv[0]);
        for (const Recipe& r : soundgen::Recipes())
            std::fprintf(stderr, " %.*s", static_cast<int>(r.Name.size()), r.Name.data());
        std::fprintf(stderr, "\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];

    std::vector<const Recipe*> wanted;
    for (int i = 2; i < argc; ++i) {
        const auto& all = soundgen::Recipes();
        const auto it =
            std::find_if(all.begin(), all.end(), [&](const Recipe& r) { return r.Name == argv[i]; });
        if (it == all.end()) {
            std::fprintf(stderr, "skerry_soundgen: no clip is named '%s'\n", argv[i]);
            return 2;
        }
        wanted.push_back(&*it);
    }
    if (wanted.empty())
        for (const Recipe& r : soundgen::Recipes()) wanted.push_back(&r);

    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "skerry_soundgen: %s: cannot create the folder (%s)\n", folder.c_str(),
                     ec.message().c_str());
        return 1;
    }
    for (const Recipe* r : wanted) {
        std::string error;
        if (!r->Make().WriteWav(folder / (std::string(r->Name) + ".wav"), error)) {
            std::fprintf(stderr, "skerry_soundgen: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
