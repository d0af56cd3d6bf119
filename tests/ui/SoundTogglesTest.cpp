// The music and sound switches: a real click mutes, stores the choice, and unmuting starts the music.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/Settings.h"
#include "engine/input/Input.h"
#include "engine/ui/UiRect.h"
#include "managers/SoundManager.h"
#include "support/EngineFixture.h"
#include "support/GameEngine.h"
#include "ui/SoundToggles.h"

using namespace engine;
using skerry::SoundManager;

namespace {

// Drives the two switches through the input queue, as a player would, and checks each result in
// several places: the mute flags of SoundManager, the settings file read afresh from disk, the
// switches' look and the sounds logged in the engine's report. Every test gets a new engine on a
// new folder, so no choice stored by one test reaches another. The input refers to the engine and
// the engine works in the folder, so they are taken down in that order.
class SoundTogglesTest : public ::testing::Test {
protected:
    void SetUp() override {
        _engine = skerry_test::MakeGameEngine(_dir.Path());
        _input = std::make_unique<Input>(*_engine);
        for (int i = 0; i < 3; ++i) _engine->Frame();
    }
    void TearDown() override {
        _input.reset();
        _engine.reset();
    }
    // Presses and releases the middle of the named rectangle under the "Canvas" root. A missing
    // name fails the test but only returns from this helper, so the caller's later checks still
    // run.
    void Click(const char* name) {
        SceneObject* root = _engine->ActiveScene().FindRoot("Canvas");
        UiRect* rect = nullptr;
        for (UiRect* r : root->GetComponentsInChildren<UiRect>())
            if (r->Object().Name() == name) rect = r;
        ASSERT_NE(rect, nullptr);
        auto c = rect->WorldCorners();
        // Corners 0 and 2 lie diagonally opposite, so their average is the middle: (10, 20) and
        // (50, 60) give (30, 40).
        Vec2 middle{(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
        _input->PointerDown(middle);
        // Press and release each get a frame of their own, so the button sees them one after the
        // other.
        _engine->Frame();
        _input->PointerUp(middle);
        _engine->Frame();
    }
    // What a fresh read of the settings file finds (-1: nothing).
    int StoredInt(const std::string& key) const { return engine::Settings(_dir.Path()).GetInt(key, -1); }
    // The raw settings text, shown when a check fails; a file that can't be opened gives an empty
    // string.
    std::string Stored() const {
        std::ifstream in(_dir.Path() / "settings.json");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    skerry_test::TempDir _dir;
    std::unique_ptr<Engine> _engine;
    std::unique_ptr<Input> _input;
};

TEST_F(SoundTogglesTest, MusicStartsAndTheSwitchesMuteAndStoreTheChoice) {
    SoundManager* sm = SoundManager::s_Instance.Get();
    ASSERT_NE(sm, nullptr);
    EXPECT_TRUE(sm->MusicSource->IsPlaying());
    Click("Music");
    EXPECT_TRUE(sm->MusicMuted);
    EXPECT_EQ(StoredInt("MUSIC_ON"), 0) << Stored();
    Click("Sound");
    EXPECT_TRUE(sm->SfxMuted);
    EXPECT_EQ(StoredInt("SOUND_ON"), 0);
    Click("Music");
    EXPECT_FALSE(sm->MusicMuted);
    EXPECT_TRUE(sm->MusicSource->IsPlaying());
    EXPECT_EQ(StoredInt("MUSIC_ON"), 1);
}

TEST_F(SoundTogglesTest, AnOffSwitchIsGreyedAndStruckAndEveryClickSounds) {
    auto* toggles = skerry::SoundToggles::s_Instance.Get();
    ASSERT_NE(toggles, nullptr);
    // Counts from the engine's start, not since the last call, so the expected numbers below run
    // on: 1, 2, 3, 3, 4.
    auto clicks = [this] {
        int n = 0;
        for (const auto& e : _engine->GetReport().Events())
            if (e["kind"] == "sound" && e["name"] == "Button_Press") ++n;
        return n;
    };
    struct Look {
        bool musicStruck, sfxStruck;
        bool musicGrey, sfxGrey;
    };
    // Reads the widgets at the moment of the call, so it has to be called again after each click.
    // An image counts as grey once its red tint drops below 1.
    auto look = [&] {
        return Look{toggles->MusicStrike->ActiveSelf(), toggles->SfxStrike->ActiveSelf(),
                    toggles->MusicImage->Color.r < 1, toggles->SfxImage->Color.r < 1};
    };
    // With nothing stored yet, both switches start on.
    Look on = look();
    EXPECT_FALSE(on.musicStruck || on.sfxStruck || on.musicGrey || on.sfxGrey);

    // The music switch clicks too, both ways.
    Click("Music");
    Look musicOff = look();
    EXPECT_TRUE(musicOff.musicStruck && musicOff.musicGrey);
    EXPECT_FALSE(musicOff.sfxStruck || musicOff.sfxGrey);
    EXPECT_EQ(clicks(), 1);
    Click("Music");
    EXPECT_FALSE(look().musicStruck);
    EXPECT_EQ(clicks(), 2);

    // The click that turns effects off starts before the mute (which cuts it); with effects off the
    // other switch is silent; back on, the click is heard.
    Click("Sound");
    Look sfxOff = look();
    EXPECT_TRUE(sfxOff.sfxStruck && sfxOff.sfxGrey);
    EXPECT_FALSE(sfxOff.musicStruck);
    EXPECT_EQ(clicks(), 3);
    Click("Music");
    // Still 3: this click switched the music back off, but made no sound.
    EXPECT_EQ(clicks(), 3);
    Click("Sound");
    EXPECT_EQ(clicks(), 4);
    EXPECT_FALSE(look().sfxStruck);
}

}  // namespace
