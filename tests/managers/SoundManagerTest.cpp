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

class SoundManagerTest : public ::testing::Test {
protected:
    // The real generated clips; settings in a private folder, optionally pre-filled.
    void Start(const std::string& storedSettings = "", int sources = 2) {
        if (!storedSettings.empty()) std::ofstream(_config.Path() / "settings.json") << storedSettings;
        _engine = skerry_test::MakeGameEngine(_config.Path(), 1, false);
        _engine->RegisterScene("S", [](Engine&) {});
        _engine->LoadScene("S");
        SceneObject& root = _engine->CreateObject("Sound");
        SceneObject& music = root.CreateChild("Music");
        _music = &music.AddComponent<AudioSource>();
        for (int i = 0; i < sources; ++i)
            _sfx.push_back(&root.CreateChild("Sfx").AddComponent<AudioSource>());
        // Sources first, then the manager, as the persistent object's template wires them.
        root.SetActive(false);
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
    std::string StoredFile() const { return StoredFileNamed("settings.json"); }
    std::string StoredFileNamed(const std::string& name) const {
        std::ifstream in(_config.Path() / name);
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
    _manager->Play("plop1", 0.5f, 1.2f);
    EXPECT_EQ(Count("sound"), 2);
    EXPECT_TRUE(_sfx[1]->IsPlaying());
    auto& last = _engine->GetReport().Events().back();
    EXPECT_EQ(last["name"], "plop1");
    // The first plop still sounds: the second comes in a little lower.
    EXPECT_FLOAT_EQ(last["volume"].get<float>(), 0.5f * SoundManager::k_StackGain);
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

// Forty deaths in one second, more than a frame's worth each frame: at most the cap of that clip sounds,
// the rest of the sources stay free for other sounds, the music goes on at its own volume, and the
// pitches wander a little, the same way every run.
TEST_F(SoundManagerTest, ACrowdOfOneSoundIsCappedQuieterAndVaried) {
    Start("", 8);
    _manager->PlayMusic("Music", 0.35f);
    std::vector<float> pitches;
    int mostSounding = 0;
    for (int frame = 0; frame < 30; ++frame) {
        for (int i = 0; i < 2; ++i) _manager->PlayVaried("Death_Enemy", 0.5f, 1);
        int sounding = 0;
        float loudness = 0;
        for (AudioSource* s : _sfx)
            if (s->IsPlaying()) {
                ++sounding;
                loudness += s->Volume();
                EXPECT_EQ(s->Clip()->Name(), "Death_Enemy");
            }
        mostSounding = std::max(mostSounding, sounding);
        EXPECT_LE(sounding, SoundManager::k_VoicesPerClip);
        EXPECT_LE(loudness, 0.5f * (1 + SoundManager::k_StackGain) + 1e-5f);
        _engine->Frame();
    }
    EXPECT_EQ(mostSounding, SoundManager::k_VoicesPerClip);
    // Another sound still finds a source.
    _manager->Play("Coin", 0.4f, 1);
    EXPECT_EQ(_engine->GetReport().Events().back()["name"], "Coin");
    EXPECT_TRUE(_music->IsPlaying());
    EXPECT_FLOAT_EQ(_music->Volume(), 0.35f);
    for (auto& e : _engine->GetReport().Events())
        if (e["kind"] == "sound" && e["name"] == "Death_Enemy") pitches.push_back(e["pitch"].get<float>());
    ASSERT_GE(pitches.size(), 4u);
    for (size_t i = 0; i < pitches.size(); ++i) {
        EXPECT_NEAR(pitches[i], 1.0f, SoundManager::k_PitchSpread + 1e-6f);
        if (i > 0) {
            EXPECT_NE(pitches[i], pitches[i - 1]);
        }
    }
}

// The volumes: read as stored per cent, full when absent, applied and stored when set; a stored value
// out of range plays at full and is said, and the file keeps it until the player sets another.
TEST_F(SoundManagerTest, VolumesAreReadAppliedAndStored) {
    struct Case {
        const char* stored;
        float music, sfx;
        bool said;
    };
    for (const Case& c :
         {Case{"", 1, 1, false}, Case{R"({"MUSIC_VOLUME": 40, "SOUND_VOLUME": 0})", 0.4f, 0, false},
          Case{R"({"MUSIC_VOLUME": 250, "SOUND_VOLUME": -3})", 1, 1, true}}) {
        SCOPED_TRACE(c.stored);
        TearDown();
        _sfx.clear();
        std::filesystem::remove(_config.Path() / "settings.json");
        Start(c.stored);
        EXPECT_FLOAT_EQ(_manager->MusicVolume(), c.music);
        EXPECT_FLOAT_EQ(_manager->SfxVolume(), c.sfx);
        EXPECT_EQ(Count("settings"), c.said ? 2 : 0);
        if (c.said) {
            EXPECT_EQ(StoredInt("MUSIC_VOLUME"), 250);
        }
    }
    // A damaged file (a volume that is no number) is refused whole and said, naming the file; the
    // volumes start full and the file is kept aside at the next write, so nothing is lost.
    TearDown();
    _sfx.clear();
    Start(R"([{"Key": "MUSIC_VOLUME", "Value": "loud"}])");
    EXPECT_FLOAT_EQ(_manager->MusicVolume(), 1);
    const std::string why = _engine->GetSettings().LastError();
    EXPECT_NE(why.find("settings.json"), std::string::npos) << why;
    EXPECT_NE(why.find("Value"), std::string::npos) << why;
    _manager->PlayMusic("Music", 0.5f);
    _manager->SetMusicVolume(0.5f);
    EXPECT_NE(StoredFileNamed("settings.json.bad").find("loud"), std::string::npos);
    EXPECT_FLOAT_EQ(_music->Volume(), 0.25f);
    EXPECT_EQ(StoredInt("MUSIC_VOLUME"), 50);
    _manager->SetSfxVolume(2);
    EXPECT_EQ(StoredInt("SOUND_VOLUME"), 100);
    _manager->SetSfxVolume(0.3f);
    _manager->Play("Coin", 1, 1);
    EXPECT_FLOAT_EQ(_sfx[0]->Volume(), 0.3f);
    EXPECT_EQ(StoredInt("SOUND_VOLUME"), 30);
}

}  // namespace
