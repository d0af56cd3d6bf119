// The generator writes the same bytes on every run, and only the files the game expects.
#include "AtlasFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <set>

namespace artgen_test {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
    // Binary mode and raw stream iterators keep every byte, whitespace included. A file that
    // cannot be opened yields an empty string.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Bare file names without their folder, so listings of two different folders can be compared
// directly.
std::set<std::string> FilesIn(const fs::path& dir) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
    return out;
}

class Determinism : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        // The random suffix keeps runs that overlap in time out of each other's folder, which
        // TearDown deletes whole.
        _root = fs::temp_directory_path() / ("skerry_artgen_test_" + std::to_string(rd()));
        fs::create_directories(_root);
    }
    void TearDown() override { fs::remove_all(_root); }

    int Run(const fs::path& out) {
        // Both paths are quoted so that spaces in them survive the shell. Only _root exists
        // beforehand; the output folder itself is not created here.
        const std::string cmd = std::string("\"") + SKERRY_ARTGEN + "\" \"" + out.string() + "\"";
        return std::system(cmd.c_str());
    }
    fs::path _root;
};

TEST_F(Determinism, TwoRunsWriteIdenticalFiles) {
    const fs::path a = _root / "a", b = _root / "b";
    ASSERT_EQ(Run(a), 0);
    ASSERT_EQ(Run(b), 0);
    const std::set<std::string> files = FilesIn(a);
    EXPECT_EQ(files, FilesIn(b));
    // Two fixed pictures plus a PNG and a JSON per atlas: seven names make 16 files. A new atlas
    // must be added to AtlasNames(), or this comparison fails.
    std::set<std::string> expected = {"ContactSheet.png", "Icon.png"};
    for (const std::string& n : AtlasNames()) {
        expected.insert(n + ".png");
        expected.insert(n + ".json");
    }
    EXPECT_EQ(files, expected);
    for (const std::string& f : files) {
        const std::string x = ReadAll(a / f), y = ReadAll(b / f);
        // Two empty files would compare equal, so emptiness is checked separately.
        EXPECT_FALSE(x.empty()) << f;
        // Comparing inside EXPECT_TRUE keeps a failure from printing both files' binary contents.
        EXPECT_TRUE(x == y) << f << " differs between two runs";
    }
}

TEST_F(Determinism, ContactSheetStaysOutOfTheGameAtlases) {
    for (const std::string& n : AtlasNames()) {
        const std::string index = ReadAll(AtlasDir() / (n + ".json"));
        EXPECT_EQ(index.find("ContactSheet"), std::string::npos) << n;
    }
    EXPECT_TRUE(fs::exists(AtlasDir() / "ContactSheet.png"));
}

TEST_F(Determinism, RefusesToRunWithoutAnOutputFolder) {
    const std::string cmd = std::string("\"") + SKERRY_ARTGEN + "\" 2>/dev/null";
    EXPECT_NE(std::system(cmd.c_str()), 0);
}

}  // namespace
}  // namespace artgen_test
