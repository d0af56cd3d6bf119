// Fresh game engines for tests.
#include "support/GameEngine.h"

#include "game/GameScenes.h"

namespace skerry_test {

// Builds an engine from the test assets, the caller's settings folder and the seed; without
// `startGame` it comes back with no game registered and no scene loaded.
std::unique_ptr<engine::Engine> MakeGameEngine(const std::filesystem::path& settings, uint64_t seed,
                                               bool startGame) {
    engine::Engine::Options o;
    o.AssetsRoot = SKERRY_TEST_ASSETS;
    o.SettingsDirectory = settings;
    o.Seed = seed;
    auto e = std::make_unique<engine::Engine>(o);
    if (startGame) {
        skerry::RegisterGame(*e);
        e->LoadScene(skerry::k_FirstScene);
    }
    return e;
}

}  // namespace skerry_test
