// A fresh engine per test, with its assets and settings in a private temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/Engine.h"

namespace skerry_test {

// Makes (and later removes) a unique temporary folder.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

// Fills the folder `to` with the files of `from` (a folder of the real assets) as hard links, or copies
// where the file system cannot link: a test's own assets folder that shares the real art. A symlink
// would not do: the assets refuse links that lead out of their folder. To spoil a shared file, remove it
// and write a new one: writing into it would change the real one.
void ShareAssets(const std::filesystem::path& from, const std::filesystem::path& to);

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    engine::Engine& E() { return *_engine; }
    // Runs `frames` whole frames.
    void Step(int frames = 1);
    // Runs frames until `seconds` of real time have passed.
    void StepSeconds(double seconds);

    TempDir _dir;
    std::unique_ptr<engine::Engine> _engine;
};

}  // namespace skerry_test
