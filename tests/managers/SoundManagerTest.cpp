// The sound manager: one play per name per frame, busy sources, muting and its stored settings.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/Engine.h"
#include "engine/Settings.h"
#include "managers/SoundManager.h"
#include "support/EngineFixture.h"
#include "support/GameEngine.h"

using namespace engine;
using skerry::SoundManager;
using skerry_test::TempDir;

namespace {

// Plays real clips through the sound manager and judges it by what reaches the engine's report, by
// the state of the audio sources, and by the settings file read back from disk. Start has to come
// first in a test: it builds the engine, one music source and only two effect sources, so that a
// test can use them all up. Calls to Play between two Engine::Frame calls count as one frame,
// which is what the name rule hangs on. The raw source and manager pointers belong to the engine
// and are dead after TearDown.
class SoundManagerTest : public ::testing::Test {
protected:
    // The real generated clips; settings in a private folder, optionally pre-filled.
    void Start(const std::string& storedSettings = "") {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the engine and the manager come up. Without an argument no file is written, which is the
        // first-run case.
        if (!storedSettings.empty()) std::ofstream(_config.Path() / "settings.json") << storedSettings;
        _engine = skerry_test::MakeGameEngine(_config.Path(), 1, false);
        _engine->RegisterScene("S", [](Engine&) {});
        _engine->LoadScene("S");
        SceneObject& root = _engine->CreateObject("Sound");
        SceneObject& music = root.CreateChild("Music");
        _music = &music.AddComponent<AudioSource>();
        for (int i = 0; i < 2; ++i) _sfx.push_back(&root.CreateChild("Sfx").AddComponent<AudioSource>());
        // Sources first, then the manager, as the persistent object's template wires them.
        root.SetActive(false);
        // Added while the root is inactive, so that MusicSource and SfxSources are filled in
        // before activation lets the manager start.
        _manager = &root.AddComponent<SoundManager>();
        _manager->MusicSource = _music;
        for (auto* s : _sfx) _manager->SfxSources.push_back(s);
        root.SetActive(true);
    }
    void TearDown() override { _engine.reset(); }
    int Count(const std::string& kind) const {
        int n = 0;
        for (auto& e : _engine->GetReport().Events()) n += e["kind"] == kind;
        return n;
    }
    // What a fresh read of the settings file finds (-1: nothing).
    int StoredInt(const std::string& key) const { return engine::Settings(_config.Path()).GetInt(key, -1); }
    std::string StoredFile() const {
        std::ifstream in(_config.Path() / "settings.json");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Declared before the engine, so the folder outlives it even without TearDown.
    TempDir _config;
    std::unique_ptr<Engine> _engine;
    AudioSource* _music = nullptr;
    std::vector<AudioSource*> _sfx;
    SoundManager* _manager = nullptr;
};

TEST_F(SoundManagerTest, SameNameInOneFramePlaysOnceAndAgainNextFrame) {
    Start();
    ASSERT_EQ(SoundManager::s_Instance.Get(), _manager);
    ASSERT_FALSE(_manager->audioClips.empty());
    for (int i = 0; i < 5; ++i) _manager->Play("plop1", 0.5f, 1.2f);
    EXPECT_EQ(Count("sound"), 1);
    EXPECT_TRUE(_sfx[0]->IsPlaying());
    EXPECT_FALSE(_sfx[1]->IsPlaying());
    _engine->Frame();
    // A new frame frees the name, but the first source is still busy with the earlier plop1, so
    // this one lands on the second.
    _manager->Play("plop1", 0.5f, 1.2f);
    EXPECT_EQ(Count("sound"), 2);
    EXPECT_TRUE(_sfx[1]->IsPlaying());
    auto& last = _engine->GetReport().Events().back();
    EXPECT_EQ(last["name"], "plop1");
    EXPECT_FLOAT_EQ(last["volume"].get<float>(), 0.5f);
    EXPECT_FLOAT_EQ(last["pitch"].get<float>(), 1.2f);
}

TEST_F(SoundManagerTest, BusySourcesDropTheSoundAndTheNameStaysTaken) {
    Start();
    _manager->Play("victory", 1, 1);
    _manager->Play("defeat", 1, 1);
    _manager->Play("swoop", 1, 1);  // both sources busy: dropped
    EXPECT_EQ(Count("sound"), 2);
    _sfx[0]->Stop();
    _manager->Play("swoop", 1, 1);  // a source is free, but the name was taken this frame
    EXPECT_EQ(Count("sound"), 2);
    // An unknown name is noted for the frame like a real one. It makes no sound: the last count in
    // this test is 3, two clips before it and one swoop after.
    _manager->Play("no_such_clip", 1, 1);
    EXPECT_NE(
        std::find(_manager->currentFrameClips.begin(), _manager->currentFrameClips.end(), "no_such_clip"),
        _manager->currentFrameClips.end());
    _engine->Frame();
    EXPECT_TRUE(_manager->currentFrameClips.empty());
    _manager->Play("swoop", 1, 1);
    EXPECT_EQ(Count("sound"), 3);
}

TEST_F(SoundManagerTest, FirstRunHasBothOnAndAShortEffectEndsOnTime) {
    Start();
    EXPECT_FALSE(_manager->MusicMuted);
    EXPECT_FALSE(_manager->SfxMuted);
    _manager->Play("Button_Press", 1, 1);
    EXPECT_TRUE(_sfx[0]->IsPlaying());
    for (int i = 0; i < 5; ++i) _engine->Frame();  // the click is far shorter than 5 frames
    EXPECT_FALSE(_sfx[0]->IsPlaying());
}

TEST_F(SoundManagerTest, StoredSoundOffSilencesUntilUnmutedWhichStoresOne) {
    Start(R"({"SOUND_ON": 0})");
    EXPECT_TRUE(_manager->SfxMuted);
    _manager->Play("plop1", 0.5f, 1.2f);
    EXPECT_EQ(Count("sound"), 0);
    _manager->MuteSFX(false);
    EXPECT_EQ(StoredInt("SOUND_ON"), 1) << StoredFile();
    // No frame has passed since the muted call with the same name, yet this one sounds: a Play
    // while muted does not take the name.
    _manager->Play("plop1", 0.5f, 1.2f);
    EXPECT_EQ(Count("sound"), 1);
    _manager->MuteSFX(true);
    EXPECT_TRUE(_sfx[0]->Mute());
    EXPECT_EQ(StoredInt("SOUND_ON"), 0);
}

TEST_F(SoundManagerTest, StoredMusicOffStartsNothingAndUnmutingWaitsForNextPlayMusic) {
    Start(R"({"MUSIC_ON": 0})");
    _manager->PlayMusic("Music", 0.6f);
    EXPECT_FALSE(_music->IsPlaying());
    _manager->MuteMusic(false);
    // The request made while muted is not remembered, so the source stays idle until PlayMusic is
    // called again. The single "music" event below belongs to that second call.
    EXPECT_FALSE(_music->IsPlaying());
    _manager->PlayMusic("Music", 0.6f);
    EXPECT_TRUE(_music->IsPlaying());
    EXPECT_TRUE(_music->Loop());
    EXPECT_EQ(Count("music"), 1);
}

TEST_F(SoundManagerTest, MusicMutesWithoutStoppingAndSameNameDoesNotRestart) {
    Start();
    _manager->PlayMusic("Music", 0.6f);
    for (int i = 0; i < 30; ++i) _engine->Frame();
    _manager->MuteMusic(true);
    EXPECT_TRUE(_music->IsPlaying());
    EXPECT_TRUE(_music->Mute());
    _manager->MuteMusic(false);
    _manager->PlayMusic("Music", 0.6f);  // already playing: goes on
    // Still the one event from the start: neither the mute and unmute nor the repeated name began
    // the track again.
    EXPECT_EQ(Count("music"), 1);
    _manager->PlayMusic("victory", 0.6f);  // another name switches at once
    EXPECT_EQ(Count("music"), 2);
    EXPECT_EQ(_music->Clip()->Name(), "victory");
}

TEST_F(SoundManagerTest, OnlyTheFirstManagerTakesTheInstance) {
    Start();
    SceneObject& other = _engine->CreateObject("Other");
    auto& second = other.AddComponent<SoundManager>();
    EXPECT_EQ(SoundManager::s_Instance.Get(), _manager);
    // The later manager leaves the instance alone and loads no clips of its own.
    EXPECT_TRUE(second.audioClips.empty());
}

}  // namespace
