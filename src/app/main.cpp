// Entry point of the skerry program.
#include <cstdio>
#include <cstdlib>

#include "app/Batch.h"
#include "app/CommandLine.h"
#include "app/Runner.h"

#ifndef SKERRY_VERSION
#define SKERRY_VERSION "dev"
#endif

int main(int argc, char** argv) {
    skerry_app::CommandLine options;
    std::string error;
    if (!skerry_app::ParseCommandLine(argc, argv, options, error)) {
        std::fprintf(stderr, "skerry: %s\n", error.c_str());
        return 2;
    }
    if (options.Help) {
        std::fputs(skerry_app::HelpText().c_str(), stdout);
        return 0;
    }
    if (options.Version) {
        std::printf("skerry %s\n", SKERRY_VERSION);
        return 0;
    }
    // Headless runs never touch a sound card; OpenAL's null backend keeps the same timing.
    if (options.Headless) setenv("ALSOFT_DRIVERS", "null", 0);
    if (options.Games) return skerry_app::RunBatch(options);
    skerry_app::Runner runner(options);
    return runner.Run();
}
