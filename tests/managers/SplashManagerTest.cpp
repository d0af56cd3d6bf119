// The boot screen: waiting for start-up, the one-second fill, the switch to the game scene, and the
// real boot scene with its preloaded assets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/Preloader.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiRect.h"
#include "game/GameScenes.h"
#include "managers/SplashManager.h"
#include "support/EngineFixture.h"
#include "support/GameEngine.h"

using namespace engine;
using skerry::SplashManager;

namespace {

// What the boot screen showed at the end of one frame.
struct Shown {
    std::string scene;
    std::string text;
    float bar;
};

// "03%" for 1/30 of the fill: the whole percent of k thirtieths, written out independently of the code.
std::string Thirtieths(int k) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d%%", k * 100 / 30);
    return text;
}

class SplashManagerTest : public skerry_test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The game scene stands in as an empty scene that counts its loads.
        E().RegisterScene(skerry::k_FirstScene, [this](Engine&) { ++_gameLoads; });
    }

    // The boot screen's widgets and its manager, wired while inactive as the boot scene does.
    // `waitForFlag`: the manager polls _initialised; otherwise it has no flag to wait for.
    SplashManager& Build(bool waitForFlag) {
        SceneObject& barObj = E().CreateObject("LoadingBar");
        auto& fill = barObj.CreateChild("Fill").AddComponent<UiRect>();
        _bar = &barObj.AddComponent<Slider>();
        _bar->FillRect = &fill;
        _text = &E().CreateObject("LoadingText").AddComponent<Label>();
        SceneObject& o = E().CreateObject("SplashManager");
        o.SetActive(false);
        auto& splash = o.AddComponent<SplashManager>();
        splash.LoadingBar = _bar;
        splash.LoadingText = _text;
        if (waitForFlag) splash.IsInitialised = [this] { return _initialised; };
        o.SetActive(true);
        return splash;
    }

    // Runs one frame and notes what it left on the screen.
    Shown Frame() {
        E().Frame();
        // Once the game's scene has replaced the boot screen, its widgets are gone.
        return {E().ActiveScene().Name(), _text ? _text->Text : "", _bar ? _bar->Value() : 0};
    }

    int SceneEvents(const std::string& name) const {
        int n = 0;
        for (const auto& e : _engine->GetReport().Events()) n += e["kind"] == "scene" && e["name"] == name;
        return n;
    }

    bool _initialised = false;
    int _gameLoads = 0;
    Ref<Slider> _bar;
    Ref<Label> _text;
};

// With nothing to wait for, the first frame shows the empty bar, the next thirty fill it in thirtieths to
// 100%, and the frame after that asks for the game scene, which replaces the boot screen at its end.
TEST_F(SplashManagerTest, AlreadyInitialisedFillsOverOneSecondThenLoadsTheGameOnce) {
    Build(false);
    std::vector<Shown> frames;
    for (int i = 0; i < 32; ++i) frames.push_back(Frame());
    for (int k = 0; k <= 30; ++k) {
        SCOPED_TRACE("frame " + std::to_string(k));
        EXPECT_EQ(frames[k].scene, "Test");
        EXPECT_EQ(frames[k].text, Thirtieths(k));
        EXPECT_NEAR(frames[k].bar, k / 30.0, 1e-5);
    }
    EXPECT_EQ(frames[31].scene, skerry::k_FirstScene);
    EXPECT_EQ(_gameLoads, 1);
    ASSERT_EQ(SceneEvents(skerry::k_FirstScene), 1);
    // The game's scene is in place 32 frames in: 30 of filling, one empty, one full.
    EXPECT_NEAR(_engine->GetReport().Events().back()["t"].get<double>(), 32.0 / 30, 1e-6);

    for (int i = 0; i < 60; ++i) E().Frame();
    EXPECT_EQ(_gameLoads, 1);
}

// A frame whose step covers the whole second shows 100% at once; the next frame loads the game.
TEST_F(SplashManagerTest, AStallLongerThanTheFillShowsFullAtOnceAndLoadsOnTheNextFrame) {
    Build(false);
    EXPECT_EQ(Frame().text, "00%");
    // One 1/30 s step at a time scale of 45 is 1.5 s of game time.
    E().GetTime().SetTimeScale(45);
    Shown stalled = Frame();
    EXPECT_EQ(stalled.scene, "Test");
    EXPECT_EQ(stalled.text, "100%");
    EXPECT_FLOAT_EQ(stalled.bar, 1);
    EXPECT_EQ(_gameLoads, 0);
    EXPECT_EQ(Frame().scene, skerry::k_FirstScene);
    EXPECT_EQ(_gameLoads, 1);
}

// The manager's own call at the first frame and any later one share one loading task: a second call
// neither restarts the fill nor delays the game.
TEST_F(SplashManagerTest, ASecondLoadSceneChangesNothing) {
    SplashManager& splash = Build(false);
    std::vector<Shown> frames;
    for (int i = 0; i < 10; ++i) frames.push_back(Frame());
    TaskHandle first = splash.loadingTask;
    ASSERT_TRUE(first.IsRunning());
    splash.LoadScene(true, true);
    EXPECT_EQ(splash.loadingTask.Id(), first.Id());
    for (int i = 10; i < 32; ++i) frames.push_back(Frame());
    for (int k = 0; k <= 30; ++k) EXPECT_EQ(frames[k].text, Thirtieths(k)) << "frame " << k;
    EXPECT_EQ(frames[31].scene, skerry::k_FirstScene);
    EXPECT_EQ(SceneEvents(skerry::k_FirstScene), 1);
}

// Until start-up reports that it is done, the bar stays empty and the game never loads; the fill then
// starts from the frame after the flag is seen.
TEST_F(SplashManagerTest, WaitsAtZeroUntilInitialisedThenFillsFromTheNextFrame) {
    Build(true);
    for (int i = 0; i < 90; ++i) {
        Shown s = Frame();
        ASSERT_EQ(s.text, "00%") << "frame " << i;
        ASSERT_EQ(s.bar, 0) << "frame " << i;
        ASSERT_EQ(s.scene, "Test") << "frame " << i;
    }
    EXPECT_EQ(_gameLoads, 0);

    _initialised = true;
    std::vector<Shown> frames;
    for (int i = 0; i < 32; ++i) frames.push_back(Frame());
    for (int k = 0; k <= 30; ++k) EXPECT_EQ(frames[k].text, Thirtieths(k)) << "frame " << k;
    EXPECT_EQ(frames[30].scene, "Test");
    EXPECT_EQ(frames[31].scene, skerry::k_FirstScene);
}

TEST_F(SplashManagerTest, CreationSetsThirtyFramesPerSecondAndTheFirstFrameReservesTweens) {
    E().GetTime().SetTargetFrameRate(60);
    Build(true);
    EXPECT_EQ(E().GetTime().TargetFrameRate(), 30);
    EXPECT_EQ(E().Tweens().Capacity(), 0);
    Frame();
    // 500 tweens and 500 sequences.
    EXPECT_EQ(E().Tweens().Capacity(), 1000);
}

TEST(SplashManagerText, PercentIsTheWholePercentWithAtLeastTwoDigits) {
    struct Case {
        float progress;
        const char* text;
    };
    const Case cases[] = {
        {0, "00%"},      {0.005f, "00%"}, {0.07f, "07%"}, {0.0999f, "09%"}, {0.1f, "10%"}, {0.425f, "42%"},
        {0.999f, "99%"}, {1, "100%"},     {1.5f, "100%"}, {-0.2f, "00%"},   {NAN, "00%"},
    };
    for (const Case& c : cases) EXPECT_EQ(SplashManager::PercentText(c.progress), c.text) << c.progress;
}

// The real boot scene on the game's generated assets, as the program opens it.
class BootSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        _engine = skerry_test::MakeGameEngine(_dir.Path(), 3, false);
        skerry::RegisterGame(*_engine);
        _engine->LoadScene(skerry::k_BootScene);
    }
    void TearDown() override { _engine.reset(); }
    Preloader* Preload() {
        SceneObject* o = _engine->ActiveScene().FindRoot("Preloader");
        return o ? o->GetComponent<Preloader>() : nullptr;
    }

    skerry_test::TempDir _dir;
    std::unique_ptr<Engine> _engine;
};

// Every atlas, the sounds and the font are asked for in the first frame and arrive, all loaded, by the
// next; the report's "boot" field follows the screen until the game scene replaces it.
TEST_F(BootSceneTest, PreloadsEveryAtlasTheSoundsAndTheFontThenOpensTheGame) {
    Preloader* preload = Preload();
    ASSERT_NE(preload, nullptr);
    int atlases = 0;
    for (const auto& f :
         std::filesystem::directory_iterator(std::filesystem::path(SKERRY_TEST_ASSETS) / "Atlas"))
        atlases += f.path().extension() == ".json";
    ASSERT_GE(atlases, 7);
    EXPECT_EQ(preload->Count(), atlases + 2);

    _engine->Frame();
    nlohmann::json s = _engine->StateSnapshot();
    EXPECT_EQ(preload->ArrivedCount(), 0);
    EXPECT_EQ(s["boot"], nlohmann::json({{"progress", 0.0}, {"text", "00%"}, {"initialised", false}}));

    _engine->Frame();
    EXPECT_TRUE(preload->IsDone());
    EXPECT_EQ(preload->FailedCount(), 0);
    s = _engine->StateSnapshot();
    EXPECT_EQ(s["boot"]["text"], "00%");
    EXPECT_TRUE(s["boot"]["initialised"].get<bool>());

    // The flag was seen in frame 1: 30 frames of fill, one more at 100%, and the switch.
    for (int i = 0; i < 30; ++i) _engine->Frame();
    s = _engine->StateSnapshot();
    EXPECT_EQ(s["scene"], skerry::k_BootScene);
    EXPECT_EQ(s["boot"]["text"], "100%");
    EXPECT_EQ(s["boot"]["progress"], 1.0);
    _engine->Frame();
    s = _engine->StateSnapshot();
    EXPECT_EQ(s["scene"], skerry::k_FirstScene);
    EXPECT_FALSE(s.contains("boot"));
}

}  // namespace
