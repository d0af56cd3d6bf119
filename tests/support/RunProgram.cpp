// Running the real program.
#include "support/RunProgram.h"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace skerry_test {

RunResult RunSkerry(const std::string& args) {
    std::string cmd = std::string(SKERRY_EXECUTABLE) + " " + args + " 2>&1";
    RunResult r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[512];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
    int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace skerry_test
