// Small file helpers the tests of both layers share.
#include "support/Files.h"

#include <fstream>
#include <sstream>

namespace skerry_test {

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace skerry_test
