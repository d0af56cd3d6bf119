// The fuzz harnesses' shared checks and their assets folder.
#include "FuzzSupport.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace skerry_fuzz {

void Finding(const char* what, const char* file, int line) {
    std::fprintf(stderr, "fuzz finding: %s:%d: %s does not hold\n", file, line, what);
    std::fflush(stderr);
    std::abort();
}

std::filesystem::path ScratchFolder() {
    std::error_code ec;
    return std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                         : std::filesystem::temp_directory_path();
}

std::filesystem::path AssetsRoot() {
    if (const char* dir = std::getenv("SKERRY_FUZZ_ASSETS"); dir && *dir) return dir;
    return SKERRY_FUZZ_ASSETS;
}

bool IsFileFieldReason(const std::string& error) {
    // To see why the inputs of a corpus are refused: SKERRY_FUZZ_VERBOSE=1 skerry_fuzz_replay ...
    static const bool s_verbose = std::getenv("SKERRY_FUZZ_VERBOSE") != nullptr;
    if (s_verbose) std::fprintf(stderr, "  refused: %s\n", error.c_str());
    // Text the JSON parser refused: "fuzz.json:LINE:COLUMN: not valid JSON", the place in numbers.
    const std::string parsed = std::string(k_File) + ":";
    if (error.rfind(parsed, 0) == 0 && error.size() > parsed.size() &&
        std::isdigit(static_cast<unsigned char>(error[parsed.size()]))) {
        const size_t at = error.find(": not valid JSON", parsed.size());
        return at != std::string::npos &&
               error.find_first_not_of("0123456789:", parsed.size()) == at + 1;
    }
    const std::string prefix = std::string(k_File) + ": ";
    // Well-formed text the parser still refused (1e400), with the library's reason.
    if (error.rfind(prefix + "not valid JSON (", 0) == 0) return error.back() == ')';
    // A key said twice in one object, refused by the parse itself: the file names no field yet.
    if (error.rfind(prefix + "repeated key \"", 0) == 0) return error.find("\" in one object") != std::string::npos;
    if (error.rfind(prefix, 0) != 0) return false;
    // The field is the file's own key, so it may hold ": " itself (or be a bare ":"); only a reason
    // after some ": " is asked for.
    const size_t reason = error.find(": ", prefix.size());
    return reason != std::string::npos && reason + 2 < error.size();
}

}  // namespace skerry_fuzz
