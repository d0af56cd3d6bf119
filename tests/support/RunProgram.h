// Runs the real skerry program for whole-run tests and reads files back.
#pragma once

#include "support/Files.h"

#include <filesystem>
#include <string>

namespace skerry_test {

struct RunResult {
    int status = -1;
    std::string output;  // stdout and stderr together
};

// Runs the built program with `args` (passed through the shell as written). Its config folder
// (XDG_CONFIG_HOME) is `settings`, or with none given a fresh folder of its own, removed afterwards.
// Headless runs keep their settings in memory anyway; this is the safety net for a run that would not
// (a window run, or a fault), so a test never reads or writes the real player's settings.
// `prefix`, when given, goes before the program on the command line (for example "timeout 30").
RunResult RunSkerry(const std::string& args, const std::filesystem::path& settings = {},
                    const std::string& prefix = "");

}  // namespace skerry_test
