// Test fixture helpers.
#include "support/EngineFixture.h"

#include <unistd.h>

#include <cmath>

namespace skerry_test {

// Gives each test a private temporary folder and an engine running inside it. SetUp builds the
// engine over that folder and loads an empty scene, the Step methods advance it frame by frame,
// and TearDown destroys it while the folder still exists.
TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "skerry-test-XXXXXX").string();
    char* made = ::mkdtemp(pattern.data());
    _path = made ? std::filesystem::path(made) : std::filesystem::temp_directory_path();
}

void ShareAssets(const std::filesystem::path& from, const std::filesystem::path& to) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(fs::is_directory(from) ? to : to.parent_path());
    // Errors go to `ec` so that a failed link leads to the plain copy below, which must overwrite
    // files the first attempt already placed and throws if it fails too.
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::create_hard_links, ec);
    if (ec) fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
}

void EngineFixture::SetUp() {
    std::filesystem::create_directories(_dir.Path() / "assets");
    engine::Engine::Options options;
    options.Seed = 7;
    options.AssetsRoot = _dir.Path() / "assets";
    options.SettingsDirectory = _dir.Path() / "config";
    _engine = std::make_unique<engine::Engine>(options);
    _engine->RegisterScene("Test", [](engine::Engine&) {});
    _engine->LoadScene("Test");
}

void EngineFixture::TearDown() {
    _engine.reset();
}

void EngineFixture::Step(int frames) {
    for (int i = 0; i < frames; ++i) _engine->Frame();
}

void EngineFixture::StepSeconds(double seconds) {
    // Rounds to the nearest whole frame: at 30 frames a second, 0.25 s is 7.5 and runs 8.
    int frames = static_cast<int>(std::lround(seconds * _engine->GetTime().TargetFrameRate()));
    Step(frames);
}

}  // namespace skerry_test
