// Runs the real skerry program for whole-run tests and reads files back.
#pragma once

#include <filesystem>
#include <string>

namespace skerry_test {

struct RunResult {
    int status = -1;
    std::string output;  // stdout and stderr together
};

// Runs the built program with `args` (passed through the shell as written).
RunResult RunSkerry(const std::string& args);
std::string ReadAll(const std::filesystem::path& p);

}  // namespace skerry_test
