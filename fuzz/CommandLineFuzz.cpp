// Fuzzes the command line (the input is its arguments, split at NUL bytes): accepted options are
// finite and in range and combine as the program needs; a refusal says why.
#include <vector>

#include "FuzzSupport.h"
#include "app/CommandLine.h"
#include "app/Script.h"

namespace skerry_fuzz {

int FuzzCommandLine(const uint8_t* data, size_t size) {
    using namespace skerry_app;
    std::vector<std::string> args{"skerry"};
    std::string arg;
    for (size_t i = 0; i < size && args.size() < 64; ++i) {
        if (data[i] == 0) {
            args.push_back(arg);
            arg.clear();
        } else {
            arg += static_cast<char>(data[i]);
        }
    }
    if (!arg.empty() && args.size() < 64) args.push_back(arg);
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());

    CommandLine options;
    std::string error;
    if (!ParseCommandLine(static_cast<int>(argv.size()), argv.data(), options, error)) {
        SKERRY_FUZZ_CHECK(!error.empty() && error.find('\n') == std::string::npos);
        return 0;
    }
    SKERRY_FUZZ_CHECK(error.empty());
    if (options.Seconds) SKERRY_FUZZ_CHECK(Within(*options.Seconds, 0, k_MaxRunSeconds));
    for (const Screenshot& shot : options.Screenshots) {
        SKERRY_FUZZ_CHECK(Within(shot.At, 0, k_MaxRunSeconds));
        // "-" (standard output) and an existing pipe or device are taken whatever their names.
        SKERRY_FUZZ_CHECK(!shot.File.empty());
    }
    if (options.Games) SKERRY_FUZZ_CHECK(*options.Games >= 1 && *options.Games <= k_MaxGames);
    if (options.Jobs) SKERRY_FUZZ_CHECK(*options.Jobs >= 1 && *options.Jobs <= k_MaxJobs);
    if (options.Help || options.Version) return 0;
    if (options.Games) SKERRY_FUZZ_CHECK(options.Headless && options.Autoplay && options.Settings.empty());
    if (options.Jobs) SKERRY_FUZZ_CHECK(options.Games.has_value());
    if (options.Autoplay) SKERRY_FUZZ_CHECK(options.Script.empty());
    return 0;
}

}  // namespace skerry_fuzz
