// Runs the real skerry program for whole-run tests and reads files back.
#pragma once

#include <filesystem>
#include <string>

namespace skerry_test {

struct RunResult {
    int status = -1;
    std::string output;  // stdout and stderr together
};

// Runs the built program with `args` (passed through the shell as written). Its settings live in
// `settings` (XDG_CONFIG_HOME), or with none given in a fresh folder of its own, removed afterwards: a
// run never reads or writes the real player's settings, and one run's settings never reach another.
RunResult RunSkerry(const std::string& args, const std::filesystem::path& settings = {});
std::string ReadAll(const std::filesystem::path& p);

}  // namespace skerry_test
