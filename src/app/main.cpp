// Entry point of the skerry program.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "app/Batch.h"
#include "app/CommandLine.h"
#include "app/Runner.h"
#include "engine/OutputFile.h"

#ifndef SKERRY_VERSION
#define SKERRY_VERSION "dev"
#endif

namespace {

// A descriptor among 0-2 that was closed would be taken by the program's first open file (the events
// spool, a picture), which would then receive what is printed to it: give each the null device first.
void OpenClosedStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1) continue;
        int opened = ::open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != fd) ::close(opened);
    }
}

}  // namespace

int main(int argc, char** argv) {
    OpenClosedStandardStreams();
    // A reader that went away, or a file size limit, is a failed write, reported with exit status 1,
    // not a silent death by signal.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    skerry_app::CommandLine options;
    std::string error;
    if (!skerry_app::ParseCommandLine(argc, argv, options, error)) {
        std::fprintf(stderr, "skerry: %s\n", error.c_str());
        return 2;
    }
    if (options.Help || options.Version) {
        if (options.Help)
            std::fputs(skerry_app::HelpText().c_str(), stdout);
        else
            std::printf("skerry %s\n", SKERRY_VERSION);
        if (!engine::FlushStandardOutput(error)) {
            std::fprintf(stderr, "skerry: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    // Headless runs never touch a sound card; OpenAL's null backend keeps the same timing.
    if (options.Headless) setenv("ALSOFT_DRIVERS", "null", 0);
#ifdef __EMSCRIPTEN__
    if (options.Games) {
        std::fprintf(stderr, "skerry: --games needs the native program: a page cannot start processes\n");
        return 2;
    }
#else
    if (options.Games) return skerry_app::RunBatch(options);
#endif
    skerry_app::Runner runner(options);
    return runner.Run();
}
