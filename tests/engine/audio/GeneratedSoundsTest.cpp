// The synthesised clips the game ships: present, of sensible length and level, and click-free.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioLibrary.h"

#include "SoundFiles.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

struct Expected {
    const char* Name;
    double MinSeconds, MaxSeconds;
    bool Loops;
};

const std::vector<Expected> k_Clips{
    {"plop1", 0.1, 0.4, false},
    {"swoop", 0.3, 1.0, false},
    {"victory", 1.0, 3.0, false},
    {"defeat", 1.0, 3.0, false},
    {"Button_Press", 0.02, 0.15, false},
    {"Music", 45.0, 60.0, true},
    // The fight's and the map's events: short, so a crowd of them stays a patter.
    {"Melee_Hit", 0.1, 0.3, false},
    {"Bow_Shot", 0.1, 0.4, false},
    {"Arrow_Hit", 0.1, 0.3, false},
    {"Death_Enemy", 0.3, 0.8, false},
    {"Death_Player", 0.3, 0.8, false},
    {"Coin", 0.2, 0.6, false},
    {"Level_Up", 0.5, 1.2, false},
    {"Chest_Open", 0.6, 1.5, false},
    {"Reveal", 0.4, 1.0, false},
    {"Drop_Refused", 0.2, 0.5, false},
    {"Boss_Wake", 1.0, 2.0, false},
    {"Land_Drop", 0.3, 0.7, false},
    {"Merge", 0.5, 1.0, false},
    {"Clone", 0.3, 0.7, false},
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
    EXPECT_LT(peak, 0.95f) << "too close to full scale";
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

// What each clip should measure in its file, in dBFS over every channel. The game plays them at fixed
// volumes (swoop and Button_Press 1, plop1 0.5, victory and defeat 0.2, the music 0.35), so these give
// music near -20 dBFS RMS as heard, effects a few dB under full scale as far as their volume allows,
// and room for a fight's swoop and plops over the music without clipping.
struct Level {
    const char* Name;
    double PeakDb, RmsMinDb, RmsMaxDb;
};
const std::vector<Level> k_Levels{
    {"plop1", -7.0, -25.0, -18.0},        {"swoop", -5.3, -24.0, -16.0},
    {"Button_Press", -4.5, -26.0, -18.0}, {"victory", -0.5, -9.0, -6.0},
    {"defeat", -0.5, -9.0, -6.0},         {"Music", -3.0, -12.1, -11.1},
    {"Melee_Hit", -4.5, -30.0, -8.0},     {"Bow_Shot", -4.5, -30.0, -8.0},
    {"Arrow_Hit", -4.5, -30.0, -8.0},     {"Death_Enemy", -4.5, -30.0, -8.0},
    {"Death_Player", -4.5, -30.0, -8.0},  {"Coin", -4.5, -30.0, -8.0},
    {"Level_Up", -4.5, -30.0, -8.0},      {"Chest_Open", -4.5, -30.0, -8.0},
    {"Reveal", -4.5, -30.0, -8.0},        {"Drop_Refused", -4.5, -30.0, -8.0},
    {"Boss_Wake", -4.5, -30.0, -8.0},     {"Land_Drop", -4.5, -30.0, -8.0},
    {"Merge", -4.5, -30.0, -8.0},         {"Clone", -4.5, -30.0, -8.0},
};

double Db(double level) {
    return 20.0 * std::log10(std::max(level, 1e-9));
}

TEST(GeneratedSounds, ClipsAreAtTheirLevels) {
    for (const Level& level : k_Levels) {
        SCOPED_TRACE(level.Name);
        const audiotest::Sound sound = audiotest::ReadSound(k_Folder / (std::string(level.Name) + ".wav"));
        ASSERT_GT(sound.Frames(), 0u);
        // Every clip is stereo: the mixer plays a mono clip centred and some 4.5 dB lower.
        EXPECT_EQ(sound.Channels, 2);
        EXPECT_NEAR(Db(audiotest::Peak(sound, 0, sound.Frames())), level.PeakDb, 0.1);
        const double rms = Db(audiotest::Rms(sound));
        EXPECT_GE(rms, level.RmsMinDb);
        EXPECT_LE(rms, level.RmsMaxDb);
    }
}

// The music as heard with a fight on top: its loudest stretch, the swoop at pitch 0.8 and two plops at
// 1.2 a few frames apart, every start offset on a grid, summed the way the mixer sums them (stereo
// clips go straight to the two channels). Resampling for pitch is done by nearest frame, close enough
// for peaks.
TEST(GeneratedSounds, AFightOverTheMusicDoesNotClip) {
    const audiotest::Sound music = audiotest::ReadSound(k_Folder / "Music.wav");
    const audiotest::Sound swoop = audiotest::ReadSound(k_Folder / "swoop.wav");
    const audiotest::Sound plop = audiotest::ReadSound(k_Folder / "plop1.wav");
    ASSERT_TRUE(music.Frames() > 0 && swoop.Frames() > 0 && plop.Frames() > 0);
    ASSERT_TRUE(music.Channels == 2 && swoop.Channels == 2 && plop.Channels == 2);
    auto at = [](const audiotest::Sound& s, double pitch, std::int64_t frame, int c) -> float {
        const auto source = static_cast<std::int64_t>(frame * pitch);
        return frame < 0 || source >= static_cast<std::int64_t>(s.Frames()) ? 0.0f : s.At(source, c);
    };
    const auto swoopFrames = static_cast<std::int64_t>(swoop.Frames() / 0.8);
    float loudest = 0.0f;
    for (std::size_t start = 0; start < music.Frames(); start += 44100 / 4)
        for (std::int64_t plopAt = 0; plopAt < swoopFrames; plopAt += 44100 / 40)
            for (std::int64_t f = 0; f < swoopFrames; ++f)
                for (int c = 0; c < 2; ++c) {
                    const float sum = 0.35f * music.At((start + f) % music.Frames(), c) +
                                      at(swoop, 0.8, f, c) + 0.5f * at(plop, 1.2, f - plopAt, c) +
                                      0.5f * at(plop, 1.2, f - plopAt - 44100 / 30, c);
                    loudest = std::max(loudest, std::abs(sum));
                }
    EXPECT_LE(Db(loudest), -0.5);
    // And the swoop stands out: its peak is well above the music's.
    EXPECT_GT(Db(audiotest::Peak(swoop, 0, swoop.Frames())),
              Db(0.35 * audiotest::Peak(music, 0, music.Frames())) + 4.0);
}

// The loop is three sections of the same length, not one played three times: the second (another
// tune over other chords) differs from the first throughout, and the third (the first with bells)
// differs from it still, if less.
TEST(GeneratedSounds, TheMusicsSectionsDiffer) {
    const audiotest::Sound music = audiotest::ReadSound(k_Folder / "Music.wav");
    ASSERT_GT(music.Frames(), 3u * 44100u);
    const std::size_t third = music.Frames() / 3;
    // RMS of the difference between the section starting at `a` and the one at `b`.
    auto apart = [&](std::size_t a, std::size_t b) {
        double sum = 0.0;
        for (std::size_t f = 0; f < third; ++f)
            for (int c = 0; c < music.Channels; ++c) {
                const double d = music.At(a + f, c) - music.At(b + f, c);
                sum += d * d;
            }
        return std::sqrt(sum / static_cast<double>(third * music.Channels));
    };
    const double level = audiotest::Rms(music);
    EXPECT_GT(apart(0, third), level);
    EXPECT_GT(apart(0, 2 * third), level * 0.1);
    EXPECT_LT(apart(0, 2 * third), apart(0, third));
}

INSTANTIATE_TEST_SUITE_P(Clips, GeneratedSound, ::testing::ValuesIn(k_Clips),
                         [](const auto& i) { return std::string(i.param.Name); });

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
