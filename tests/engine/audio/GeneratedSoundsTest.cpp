// The synthesised clips the game ships: present, of sensible length and level, and click-free.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioLibrary.h"

#include "SoundFiles.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>

namespace {

struct Expected {
    const char* Name;
    double MinSeconds, MaxSeconds;
    bool Loops;
};

const std::vector<Expected> k_Clips{
    {"plop1", 0.1, 0.4, false},  {"swoop", 0.3, 1.0, false},          {"victory", 1.0, 3.0, false},
    {"defeat", 1.0, 3.0, false}, {"Button_Press", 0.02, 0.15, false}, {"Music", 15.0, 30.0, true},
};

void PrintTo(const Expected& e, std::ostream* out) {
    *out << e.Name;
}

const std::filesystem::path k_Folder = SKERRY_SOUNDS_DIR;

class GeneratedSound : public ::testing::TestWithParam<Expected> {};

TEST_P(GeneratedSound, IsAClean16BitClipOfTheRightLength) {
    const Expected& e = GetParam();
    const audiotest::Sound sound = audiotest::ReadSound(k_Folder / (std::string(e.Name) + ".wav"));
    ASSERT_GT(sound.Frames(), 0u);
    EXPECT_EQ(sound.Format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_EQ(sound.SampleRate, 44100);
    EXPECT_GE(sound.Seconds(), e.MinSeconds);
    EXPECT_LE(sound.Seconds(), e.MaxSeconds);

    const float peak = audiotest::Peak(sound, 0, sound.Frames());
    EXPECT_LT(peak, 0.9f) << "too close to full scale";
    EXPECT_GT(peak, 0.3f) << "too quiet";
    for (int c = 0; c < sound.Channels; ++c) {
        double sum = 0.0;
        for (std::size_t f = 0; f < sound.Frames(); ++f) sum += sound.At(f, c);
        EXPECT_LT(std::abs(sum / sound.Frames()), 0.002) << "offset on channel " << c;
    }
}

TEST_P(GeneratedSound, StartsAndEndsWithoutAClick) {
    const Expected& e = GetParam();
    const audiotest::Sound sound = audiotest::ReadSound(k_Folder / (std::string(e.Name) + ".wav"));
    ASSERT_GT(sound.Frames(), 1000u);
    const std::size_t last = sound.Frames() - 1;
    if (!e.Loops) {
        EXPECT_LT(audiotest::Peak(sound, 0, 1), 0.001f);
        EXPECT_LT(audiotest::Peak(sound, last, last + 1), 0.001f);
        EXPECT_LT(audiotest::Peak(sound, last - 441, last + 1), 0.05f)
            << "the last 10 ms should have faded out";
        return;
    }
    // A loop joins its end to its start: the step across the seam must be an ordinary one.
    std::vector<float> steps;
    for (std::size_t f = 0; f < last; ++f)
        for (int c = 0; c < sound.Channels; ++c)
            steps.push_back(std::abs(sound.At(f + 1, c) - sound.At(f, c)));
    std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
    const float usualStep = steps[steps.size() * 99 / 100];
    for (int c = 0; c < sound.Channels; ++c)
        EXPECT_LE(std::abs(sound.At(0, c) - sound.At(last, c)), usualStep) << "seam on channel " << c;
    // And it must not fade at either end, which would be heard as a dip every time it comes round.
    const double whole = audiotest::Rms(sound);
    EXPECT_GT(audiotest::Rms(sound, 0, 44100 / 2), whole * 0.5);
    EXPECT_GT(audiotest::Rms(sound, last - 44100 / 2, last + 1), whole * 0.5);
}

INSTANTIATE_TEST_SUITE_P(Clips, GeneratedSound, ::testing::ValuesIn(k_Clips),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(GeneratedSounds, FolderHoldsExactlyTheGamesClips) {
    const engine::AudioLibrary library = engine::AudioLibrary::LoadFolder(k_Folder);
    EXPECT_TRUE(library.Errors().empty()) << library.Errors().front();
    std::vector<std::string> names;
    for (const auto& clip : library.Clips()) names.push_back(clip->Name());
    std::vector<std::string> expected;
    for (const Expected& e : k_Clips) expected.push_back(e.Name);
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

}  // namespace
