// Small file helpers the tests of both layers share.
#pragma once

#include <filesystem>
#include <string>

namespace skerry_test {

// The whole file as bytes; empty when it cannot be read.
std::string ReadAll(const std::filesystem::path& p);

}  // namespace skerry_test
