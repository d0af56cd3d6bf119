// Whole seeded runs compared with the fingerprints of their reports as last agreed, so a change meant to
// move code without changing the game proves that it did not.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "support/EngineFixture.h"
#include "support/Files.h"
#include "support/RunProgram.h"

using skerry_test::ReadAll;
using skerry_test::RunSkerry;
using skerry_test::TempDir;

namespace {

// FNV-1a: ours, so a fingerprint does not depend on the standard library's hash.
std::string Fingerprint(const std::string& text) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(h));
    return buffer;
}

// Each run's name and its command line; every one plays to its end or for a fixed time, headless.
const std::map<std::string, std::string> k_Runs = {
    {"bot-seed-1", "--autoplay --seed 1"},
    {"bot-seed-2", "--autoplay --seed 2"},
    {"bot-seed-3", "--autoplay --seed 3"},
    {"bot-seed-4", "--autoplay --seed 4"},
    {"bot-seed-5", "--autoplay --seed 5"},
    {"bot-seed-6", "--autoplay --seed 6"},
    {"person-seed-1", "--autoplay --seed 1 --think 1.5 --drag-frames 30"},
    {"person-seed-7", "--autoplay --seed 7 --think 1.5 --drag-frames 30"},
    {"island-4-seed-2", "--autoplay --seed 2 --island 4"},
    {"map-fork-seed-3", "--autoplay --seed 3 --map Map/Map_Fork"},
    {"idle-seed-9", "--seed 9 --seconds 20"},
    {"batch-seed-11", "--autoplay --games 6 --seed 11 --jobs 3"},
};

std::map<std::string, std::string> ReadFingerprints(const std::string& path) {
    std::map<std::string, std::string> out;
    std::ifstream in(path);
    std::string name, print;
    while (in >> name >> print) out[name] = print;
    return out;
}

TEST(ReportFingerprintTest, SeededRunsPlayTheGamesLastAgreed) {
    const std::string file = SKERRY_FINGERPRINTS;
    const bool update = std::getenv("SKERRY_UPDATE_FINGERPRINTS") != nullptr;
    auto expected = ReadFingerprints(file);
    if (!update) {
        ASSERT_FALSE(expected.empty()) << file << ": no fingerprints to compare with";
    }

    TempDir dir;
    std::map<std::string, std::string> got;
    for (const auto& [name, args] : k_Runs) {
        auto out = dir.Path() / (name + ".json");
        auto run = RunSkerry("--headless " + args + " --out " + out.string());
        ASSERT_EQ(run.status, 0) << name << ": " << run.output;
        got[name] = Fingerprint(ReadAll(out));
        if (!update) {
            EXPECT_EQ(got[name], expected[name])
                << name << " (" << args << ") plays another game than the one in " << file
                << ". If the change is meant to change the game, rerun with SKERRY_UPDATE_FINGERPRINTS=1 "
                   "and say why in the commit.";
        }
    }
    if (update) {
        std::ofstream outFile(file);
        for (const auto& [name, print] : got) outFile << name << ' ' << print << '\n';
        ASSERT_TRUE(outFile.good()) << file << ": could not write the fingerprints";
    }
}

}  // namespace
