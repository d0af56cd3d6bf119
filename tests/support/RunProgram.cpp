// Running the real program.
#include "support/RunProgram.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace skerry_test {

// Runs the program through the shell, gathers its output until the pipe closes, then reads its
// exit status.
RunResult RunSkerry(const std::string& args, const std::filesystem::path& settings,
                    const std::string& prefix) {
    std::filesystem::path own;
    if (settings.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "skerry-run-XXXXXX").string();
        if (const char* made = ::mkdtemp(pattern.data())) own = made;
    }
    const std::filesystem::path& config = settings.empty() ? own : settings;
    std::string cmd = (prefix.empty() ? "" : prefix + " ") + SKERRY_EXECUTABLE + " " + args + " 2>&1";
    // Set ahead of `prefix`, so a wrapper such as timeout inherits the variable and passes it on
    // to the program.
    if (!config.empty()) cmd = "XDG_CONFIG_HOME='" + config.string() + "' " + cmd;
    RunResult r;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[512];
        while (size_t n = std::fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
        int st = ::pclose(p);
        // A shell ended by a signal has no exit code and gives -1, as does a failed popen.
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    std::error_code ec;
    if (!own.empty()) std::filesystem::remove_all(own, ec);
    return r;
}

}  // namespace skerry_test
