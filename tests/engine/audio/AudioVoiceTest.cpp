// A voice's playing state follows the device's clock, the same with real output and in silence.
#include "engine/audio/AudioVoice.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"

#include "SoundFiles.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>

namespace {

using engine::AudioClip;
using engine::AudioDevice;
using engine::AudioVoice;

// Plays a half-second tone through a voice and asks whether it still plays just before and just
// after the moment it should end. No test waits: the fixture builds a device and a clip, sets the
// device's clock by hand, and the voice judges its state from that time. Later tests open a
// default device of their own, to check how a damaged clip is reported and how volume and pitch
// are limited.
constexpr double k_Length = 0.5;  // seconds of the test clip
// Checks sit a microsecond either side of an end, so rounding, or whether the exact end still
// counts as playing, cannot decide a test.
constexpr double k_Eps = 1e-6;

struct Output {
    const char* Case;
    const char* DeviceName;
    bool Open;
};

void PrintTo(const Output& o, std::ostream* out) {
    *out << o.Case;
}

// Every case runs once with the null backend open and once with no device at all.
class AudioVoiceTiming : public ::testing::TestWithParam<Output> {
protected:
    AudioVoiceTiming() {
        testing::internal::CaptureStderr();  // the silent case announces itself; keep the log clean
        _device = std::make_unique<AudioDevice>(GetParam().DeviceName);
        // GoogleTest allows one stderr capture at a time, so this one must be closed before a test
        // starts another.
        testing::internal::GetCapturedStderr();
        std::string error;
        _clip =
            AudioClip::FromSamples("tone", audiotest::Tone(440.0, k_Length, 44100, 0.5f), 1, 44100, error);
    }

    void SetUp() override {
        // A fatal assertion returns from its function, which a constructor does not allow; failing
        // here also skips the test body.
        ASSERT_EQ(_device->IsOpen(), GetParam().Open) << _device->Problem();
        ASSERT_NE(_clip, nullptr);
        // Time starts at 100, not 0, so a voice has to measure from its own start rather than from
        // the clock's zero.
        _device->SetClock(100.0);
    }

    void At(double seconds) { _device->SetClock(100.0 + seconds); }

    // Members are destroyed in reverse order, so the clip reference goes before the device. Voices
    // are locals of the test bodies and are gone before both.
    std::unique_ptr<AudioDevice> _device;
    std::shared_ptr<AudioClip> _clip;
};

TEST_P(AudioVoiceTiming, OneShotEndsAfterItsDurationOverThePitch) {
    for (float pitch : {1.0f, 2.0f, 0.5f, 1.2f, 0.8f}) {
        SCOPED_TRACE(testing::Message() << "pitch " << pitch);
        AudioVoice voice(*_device);
        voice.SetClip(_clip);
        voice.SetPitch(pitch);
        // Winds the clock back, since the previous pitch left it past its end. At pitch 2 the clip
        // then ends at 0.25 s, at 0.5 after 1 s.
        At(0.0);
        voice.Play();
        EXPECT_TRUE(voice.IsPlaying());
        At(k_Length / pitch - k_Eps);
        EXPECT_TRUE(voice.IsPlaying());
        At(k_Length / pitch + k_Eps);
        EXPECT_FALSE(voice.IsPlaying());
    }
}

TEST_P(AudioVoiceTiming, LoopPlaysUntilStopped) {
    AudioVoice voice(*_device);
    voice.SetClip(_clip);
    voice.SetLoop(true);
    voice.Play();
    At(40 * k_Length + 0.1);
    EXPECT_TRUE(voice.IsPlaying());
    voice.Stop();
    EXPECT_FALSE(voice.IsPlaying());
    voice.Play();
    // The second Play began at 20.1 s, so a single pass would have ended at 20.6 s; still playing
    // at 40 s shows that Stop keeps the loop setting.
    At(80 * k_Length);
    EXPECT_TRUE(voice.IsPlaying());
}

TEST_P(AudioVoiceTiming, EndingALoopLetsTheCurrentPassFinish) {
    AudioVoice voice(*_device);
    voice.SetClip(_clip);
    voice.SetLoop(true);
    voice.Play();
    At(2.2 * k_Length);
    // At 1.1 s the third pass is under way, so the end falls at 1.5 s, not at once, though one
    // clip length has long gone by.
    voice.SetLoop(false);
    At(3.0 * k_Length - k_Eps);
    EXPECT_TRUE(voice.IsPlaying());
    At(3.0 * k_Length + k_Eps);
    EXPECT_FALSE(voice.IsPlaying());
}

TEST_P(AudioVoiceTiming, PitchChangedMidwayAppliesToTheRest) {
    AudioVoice voice(*_device);
    voice.SetClip(_clip);
    voice.Play();
    At(k_Length / 2);
    // Half the clip is left at 0.25 s and takes 0.125 s at double pitch, ending at 0.375 s.
    // Applying the new pitch to the whole clip would end it right here.
    voice.SetPitch(2.0f);
    At(k_Length / 2 + k_Length / 4 - k_Eps);
    EXPECT_TRUE(voice.IsPlaying());
    At(k_Length / 2 + k_Length / 4 + k_Eps);
    EXPECT_FALSE(voice.IsPlaying());
}

TEST_P(AudioVoiceTiming, PlayRestartsFromTheBeginning) {
    AudioVoice voice(*_device);
    voice.SetClip(_clip);
    voice.Play();
    At(0.8 * k_Length);
    // Restarting at 0.4 s moves the end from 0.5 s to 0.9 s.
    voice.Play();
    At(1.8 * k_Length - k_Eps);
    EXPECT_TRUE(voice.IsPlaying());
    At(1.8 * k_Length + k_Eps);
    EXPECT_FALSE(voice.IsPlaying());
}

TEST_P(AudioVoiceTiming, NothingPlaysWithoutAClipAndChangingClipStops) {
    AudioVoice voice(*_device);
    voice.Play();
    EXPECT_FALSE(voice.IsPlaying());
    voice.SetClip(_clip);
    voice.Play();
    // Setting a clip stops the voice even when it is the same clip.
    voice.SetClip(_clip);
    EXPECT_FALSE(voice.IsPlaying());
    voice.Play();
    voice.SetClip(nullptr);
    voice.Play();
    EXPECT_FALSE(voice.IsPlaying());
}

TEST_P(AudioVoiceTiming, MutingSilencesWithoutStopping) {
    AudioVoice voice(*_device);
    voice.SetClip(_clip);
    // Looping keeps the voice going past one clip length, so only muting could stop it here.
    voice.SetLoop(true);
    voice.Play();
    voice.SetMuted(true);
    At(3 * k_Length);
    EXPECT_TRUE(voice.IsPlaying());
    voice.SetMuted(false);
    EXPECT_TRUE(voice.IsPlaying());
}

TEST_P(AudioVoiceTiming, MovedVoiceCarriesOnAndWhatIsLeftNeverPlays) {
    AudioVoice first(*_device);
    first.SetClip(_clip);
    first.SetPitch(2.0f);
    first.Play();
    AudioVoice second(std::move(first));
    // At pitch 2 the whole clip lasts k_Length / 2, so the new voice has taken over the pitch and
    // the start time as well as the clip.
    At(k_Length / 2 - k_Eps);
    EXPECT_TRUE(second.IsPlaying());
    EXPECT_FALSE(first.IsPlaying());  // NOLINT(bugprone-use-after-move): a moved-from voice is usable
    // A new clip does not revive the moved-from voice: Play is accepted but has no effect.
    first.SetClip(_clip);
    first.Play();
    EXPECT_FALSE(first.IsPlaying());
    At(k_Length / 2 + k_Eps);
    EXPECT_FALSE(second.IsPlaying());
}

INSTANTIATE_TEST_SUITE_P(Outputs, AudioVoiceTiming,
                         ::testing::Values(Output{"NullBackend", "", true},
                                           Output{"Silent", "no such device", false}),
                         [](const auto& i) { return std::string(i.param.Case); });

// The null output discards what it mixes, so a played clip is checked, not uploaded: a clip that plays
// lasts its length, and one spoilt since it was loaded says so once, as an upload would.
TEST(AudioVoice, OnTheNullOutputAPlayedClipIsCheckedAsAnUploadWould) {
    AudioDevice device;
    ASSERT_EQ(device.Name(), "No Output");
    audiotest::TempFolder folder;
    struct Case {
        const char* Name;
        bool Spoilt;
    };
    for (const Case& c : {Case{"kept.wav", false}, Case{"spoilt.wav", true}}) {
        SCOPED_TRACE(c.Name);
        const auto path = folder.Path() / c.Name;
        audiotest::WriteSound(path, audiotest::Tone(440.0, k_Length, 8000, 0.5f), 1, 8000,
                              SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        std::string error;
        const auto clip = AudioClip::Load(path, error);
        ASSERT_NE(clip, nullptr) << error;
        // The file goes only after a successful load, so the damage first shows when the voice
        // plays.
        if (c.Spoilt) std::filesystem::remove(path);
        AudioVoice voice(device);
        voice.SetClip(clip);
        device.SetClock(0.0);
        testing::internal::CaptureStderr();
        voice.Play();
        // The second Play shows that the complaint is made once, not at each attempt.
        voice.Play();
        const std::string said = testing::internal::GetCapturedStderr();
        const size_t at = said.find("plays as silence");
        EXPECT_EQ(at != std::string::npos, c.Spoilt) << said;
        if (at != std::string::npos) {
            EXPECT_EQ(said.find("plays as silence", at + 1), std::string::npos) << "said twice";
        }
        device.SetClock(k_Length - k_Eps);
        EXPECT_EQ(voice.IsPlaying(), !c.Spoilt);
        // Checking must not leave the decoded samples in memory, for the good clip either.
        EXPECT_FALSE(clip->Decoded());
    }
}

TEST(AudioVoice, VolumeAndPitchAreKeptInRange) {
    AudioDevice device;
    AudioVoice voice(device);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float Given, Volume, Pitch;
    };
    // NaN needs a rule of its own, as comparisons with it are false and a plain clamp may let it
    // through: volume becomes 0 and pitch 1. A pitch of 0 is raised to the minimum, which keeps
    // length over pitch finite.
    for (const Case& c : {Case{0.3f, 0.3f, 0.3f}, Case{-1.0f, 0.0f, AudioVoice::k_MinPitch},
                          Case{0.0f, 0.0f, AudioVoice::k_MinPitch},
                          Case{100.0f, 1.0f, AudioVoice::k_MaxPitch}, Case{nan, 0.0f, 1.0f}}) {
        SCOPED_TRACE(testing::Message() << "given " << c.Given);
        voice.SetVolume(c.Given);
        voice.SetPitch(c.Given);
        EXPECT_EQ(voice.Volume(), c.Volume);
        EXPECT_EQ(voice.Pitch(), c.Pitch);
    }
}

}  // namespace
