// Particle effects: playing on activation, switching themselves off, and the effect files.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/Engine.h"
#include "engine/ParticleEffect.h"
#include "support/EngineFixture.h"

using namespace engine;
using skerry_test::EngineFixture;

namespace {

using ParticleEffectTest = EngineFixture;

TEST_F(ParticleEffectTest, PlaysWhenActivatedThenSwitchesItsObjectOffAndReplays) {
    auto data = std::make_shared<ParticleEffectData>();
    data->Duration = 0.2f;
    data->Burst = 5;
    // Equal bounds leave one possible lifetime, so the frame in which the last particle ends is
    // known.
    data->LifetimeMin = data->LifetimeMax = 0.3f;
    SceneObject& o = E().CreateObject("fx");
    // Off until Data is set, because activation is what starts the effect.
    o.SetActive(false);
    auto& fx = o.AddComponent<ParticleEffect>();
    fx.Data = data;
    o.SetPosition({1, 0, 2});
    o.SetActive(true);
    EXPECT_EQ(fx.Particles().size(), 5u);
    EXPECT_EQ(fx.Particles()[0].Position.y, 0);
    // Five frames are about 0.17 s, short of both the 0.2 s duration and the 0.3 s lifetime, so
    // the object must still be on.
    Step(5);
    EXPECT_TRUE(o.ActiveSelf());
    Step(5);  // 0.33 s: every particle has lived its 0.3 s
    EXPECT_FALSE(o.ActiveSelf());
    o.SetActive(true);
    // The burst is there at once, without a Step, and holds 5 again: nothing is left over from the
    // first run.
    EXPECT_EQ(fx.Particles().size(), 5u);
    EXPECT_TRUE(fx.IsPlaying());
}

TEST_F(ParticleEffectTest, GameEffectFilesLoadAndEachEndsWithinTwoSeconds) {
    // Reads the game's own asset folder, whereas the engine's assets in the next test come from
    // the temporary folder.
    Assets assets(SKERRY_TEST_ASSETS);
    for (const char* name : {"Death", "FireExplosion", "Upgrade", "Fusion", "Nova"}) {
        std::string error;
        auto data = assets.Load<ParticleEffectData>(std::string("Effects/") + name, error);
        ASSERT_TRUE(data) << error;
        SceneObject& o = E().CreateObject(name);
        auto& fx = o.AddComponent<ParticleEffect>();
        fx.Data = data;
        // The object was already active when the component was added, before it had Data. Going
        // off and on starts the effect with Data in place.
        o.SetActive(false);
        o.SetActive(true);
        EXPECT_GT(fx.Particles().size(), 0u) << name;
        // Drives the effect directly instead of stepping the engine. 60 steps of 1/30 s are the
        // two seconds allowed, and the loop ends early once the effect has switched its object
        // off.
        for (int i = 0; i < 60 && o.ActiveSelf(); ++i) fx.Simulate(1.0f / 30);
        EXPECT_FALSE(o.ActiveSelf()) << name;
    }
}

TEST_F(ParticleEffectTest, MalformedEffectFileNamesTheField) {
    struct Case {
        const char* text;
        const char* field;
    };
    // Each text has one bad field. For a list the expected name carries the index of the bad
    // entry, as in colorOverLife[0].
    const Case cases[] = {
        {R"({"burst": -3})", "burst"},     {R"({"lifetime": [1, 0.5]})", "lifetime"},
        {R"({"shape": "cube"})", "shape"}, {R"({"colorOverLife": [[0, 1, 1]]})", "colorOverLife[0]"},
        {R"({"sprite": 4})", "sprite"},
    };
    std::filesystem::create_directories(_dir.Path() / "assets" / "Effects");
    int n = 0;
    for (const Case& c : cases) {
        // Names run from Bad0 to Bad4, so no case can be answered by a file loaded for another.
        // The first error must contain "Bad0.json: burst".
        std::string name = "Bad" + std::to_string(n++);
        std::ofstream(_dir.Path() / "assets" / "Effects" / (name + ".json")) << c.text;
        std::string error;
        EXPECT_EQ(E().GetAssets().Load<ParticleEffectData>("Effects/" + name, error), nullptr) << c.text;
        EXPECT_NE(error.find(name + ".json: " + c.field), std::string::npos) << error;
    }
}

}  // namespace
