// Opening sound output, and running silent without fuss when it cannot be had.
#include "engine/audio/AudioDevice.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioVoice.h"

#include "SoundFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using engine::AudioClip;
using engine::AudioDevice;
using engine::AudioVoice;

// Opens sound output under good and bad conditions and runs voices against it, some beyond what
// the device can give and one beyond the device's own life. A device that fails to open does not
// throw: it reports itself closed and prints one line. Time comes from SetClock, so nothing waits
// for real playback. The tone made here is the mono clip the voices play; it checks with EXPECT
// because ASSERT cannot be used in a function that returns a value.
std::shared_ptr<AudioClip> HalfSecondTone() {
    std::string error;
    auto clip = AudioClip::FromSamples("tone", audiotest::Tone(440.0, 0.5, 44100, 0.5f), 1, 44100, error);
    EXPECT_NE(clip, nullptr) << error;
    return clip;
}

TEST(AudioDevice, NullBackendOpens) {
    AudioDevice device;
    EXPECT_TRUE(device.IsOpen()) << device.Problem();
    EXPECT_EQ(device.Name(), "No Output");
    EXPECT_EQ(device.Problem(), "");
}

TEST(AudioDevice, DeviceThatWillNotOpenRunsSilentAfterOneLineOnStderr) {
    // Capturing must begin before the device is built, since its constructor prints the line.
    testing::internal::CaptureStderr();
    AudioDevice device("no such device");
    const std::string printed = testing::internal::GetCapturedStderr();

    EXPECT_FALSE(device.IsOpen());
    EXPECT_EQ(device.Name(), "");
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    EXPECT_NE(printed.find("'no such device' could not be opened"), std::string::npos) << printed;
    EXPECT_NE(printed.find("without sound"), std::string::npos) << printed;
}

TEST(AudioDevice, OnlyOneDeviceHoldsTheOutputAtATime) {
    {
        AudioDevice first;
        ASSERT_TRUE(first.IsOpen()) << first.Problem();
        testing::internal::CaptureStderr();
        AudioDevice second;
        const std::string printed = testing::internal::GetCapturedStderr();
        // The second device is refused while the first lives, and leaves the first alone.
        EXPECT_FALSE(second.IsOpen());
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
        EXPECT_NE(printed.find("already open"), std::string::npos) << printed;
    }
    // Both devices ended with the block above, so the output must be free again.
    AudioDevice afterwards;
    EXPECT_TRUE(afterwards.IsOpen()) << afterwards.Problem();
}

// OpenAL Soft gives out a few hundred sources; voices past that must still behave, just unheard.
TEST(AudioDevice, VoicesBeyondWhatOpenAlCanGiveStillKeepTime) {
    AudioDevice device;
    ASSERT_TRUE(device.IsOpen()) << device.Problem();
    const auto clip = HalfSecondTone();
    std::vector<AudioVoice> voices;
    for (int i = 0; i < 600; ++i) {
        // As the vector grows it moves voices that are already playing, so this also relies on a
        // moved voice carrying on.
        voices.emplace_back(device);
        voices.back().SetClip(clip);
        voices.back().Play();
    }
    // 0.49 and 0.51 lie on either side of the clip's 0.5 s, and all 600 voices must agree, heard
    // or not.
    device.SetClock(0.49);
    EXPECT_TRUE(std::all_of(voices.begin(), voices.end(), [](const AudioVoice& v) { return v.IsPlaying(); }));
    device.SetClock(0.51);
    EXPECT_TRUE(
        std::none_of(voices.begin(), voices.end(), [](const AudioVoice& v) { return v.IsPlaying(); }));
}

TEST(AudioDevice, VoicesThatOutliveTheirDeviceFallSilentSafely) {
    auto device = std::make_unique<AudioDevice>();
    AudioVoice voice(*device);
    voice.SetClip(HalfSecondTone());
    voice.SetLoop(true);
    voice.Play();
    // From here on the voice has no device, and every call on it must still work and keep its
    // state.
    device.reset();

    voice.SetVolume(0.5f);
    voice.SetPitch(2.0f);
    voice.SetMuted(true);
    voice.Play();
    EXPECT_TRUE(voice.IsPlaying());
    voice.Stop();
    EXPECT_FALSE(voice.IsPlaying());
    voice.SetClip(HalfSecondTone());

    // The output is free again for a new device, which the old voice must not disturb.
    AudioDevice next;
    EXPECT_TRUE(next.IsOpen()) << next.Problem();
    // Playing the old voice while another device is open must not reach that device.
    voice.Play();
}

}  // namespace
