// What voices really sound like: OpenAL's wave-writer backend records the mix to a file we measure.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioVoice.h"

#include "SoundFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

namespace {

using engine::AudioClip;
using engine::AudioDevice;
using engine::AudioVoice;

std::filesystem::path s_recording;

// OpenAL reads ALSOFT_DRIVERS and its config file once, at its first call in the process, so both are
// set before any test runs. Each process (ctest runs one per test) records into a folder of its own.
class WaveBackend : public ::testing::Environment {
public:
    void SetUp() override {
        _folder = std::make_unique<audiotest::TempFolder>();
        s_recording = _folder->Path() / "out.wav";
        const auto config = _folder->Path() / "alsoft.conf";
        std::ofstream(config) << "[wave]\nfile=" << s_recording.string() << "\n";
        setenv("ALSOFT_DRIVERS", "wave", 1);
        setenv("ALSOFT_CONF", config.c_str(), 1);
    }
    void TearDown() override { _folder.reset(); }

private:
    std::unique_ptr<audiotest::TempFolder> _folder;
};

[[maybe_unused]] ::testing::Environment* const s_waveBackend =
    ::testing::AddGlobalTestEnvironment(new WaveBackend);

void Wait(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// Opens a device, lets `play` use it, closes it (which completes the file) and reads what was mixed.
// The writer mixes in real time, so `play` must wait for the sound it wants recorded.
audiotest::Sound Record(const std::function<void(AudioDevice&)>& play) {
    {
        AudioDevice device;
        EXPECT_TRUE(device.IsOpen()) << device.Problem();
        if (!device.IsOpen()) return {};
        EXPECT_EQ(device.Name(), "Wave File Writer");
        play(device);
    }
    return audiotest::ReadSound(s_recording);
}

std::shared_ptr<AudioClip> Tone(double seconds) {
    std::string error;
    auto clip = AudioClip::FromSamples("tone", audiotest::Tone(440.0, seconds, 44100, 0.5f), 1, 44100, error);
    EXPECT_NE(clip, nullptr) << error;
    return clip;
}

TEST(WaveOutput, GeneratedPlopIsHeard) {
    std::string error;
    const auto plop = AudioClip::Load(std::filesystem::path(SKERRY_SOUNDS_DIR) / "plop1.wav", error);
    ASSERT_NE(plop, nullptr) << error;

    const audiotest::Sound heard = Record([&](AudioDevice& device) {
        AudioVoice voice(device);
        voice.SetClip(plop);
        voice.SetVolume(0.5f);
        voice.SetPitch(1.2f);
        voice.Play();
        Wait(plop->Duration() / 1.2 + 0.3);
    });
    ASSERT_GT(heard.Frames(), 0u);
    EXPECT_GT(audiotest::Peak(heard, 0, heard.Frames()), 0.1f);
    EXPECT_GT(audiotest::Rms(heard), 0.005);
}

TEST(WaveOutput, SoundLastsTheClipsLengthOverThePitch) {
    const auto tone = Tone(0.3);
    for (float pitch : {1.0f, 2.0f, 0.5f}) {
        SCOPED_TRACE(testing::Message() << "pitch " << pitch);
        const audiotest::Sound heard = Record([&](AudioDevice& device) {
            AudioVoice voice(device);
            voice.SetClip(tone);
            voice.SetPitch(pitch);
            voice.Play();
            Wait(0.3 / pitch + 0.25);
        });
        const audiotest::Span span = audiotest::Audible(heard, 0.05f);
        ASSERT_TRUE(span.Found);
        EXPECT_NEAR(static_cast<double>(span.Last - span.First) / heard.SampleRate, 0.3 / pitch, 0.01);
    }
}

TEST(WaveOutput, VolumeScalesAndMuteSilences) {
    const auto tone = Tone(0.3);
    auto levelAt = [&](float volume, bool muted) {
        const audiotest::Sound heard = Record([&](AudioDevice& device) {
            AudioVoice voice(device);
            voice.SetClip(tone);
            voice.SetVolume(volume);
            voice.SetMuted(muted);
            voice.Play();
            Wait(0.5);
        });
        return audiotest::Rms(heard);
    };
    const double full = levelAt(1.0f, false);
    ASSERT_GT(full, 0.01);
    EXPECT_NEAR(levelAt(0.5f, false) / full, 0.5, 0.03);
    EXPECT_LT(levelAt(1.0f, true), 1e-5);
}

TEST(WaveOutput, LoopSoundsUntilStopped) {
    const auto tone = Tone(0.1);
    const audiotest::Sound heard = Record([&](AudioDevice& device) {
        AudioVoice voice(device);
        voice.SetClip(tone);
        voice.SetLoop(true);
        voice.Play();
        Wait(0.6);
        voice.Stop();
        Wait(0.4);
    });
    const audiotest::Span span = audiotest::Audible(heard, 0.05f);
    ASSERT_TRUE(span.Found);
    EXPECT_GT(static_cast<double>(span.Last - span.First) / heard.SampleRate, 0.45)
        << "several passes were heard";
    EXPECT_GT(static_cast<double>(heard.Frames() - span.Last) / heard.SampleRate, 0.2)
        << "silence after the stop";
}

}  // namespace
