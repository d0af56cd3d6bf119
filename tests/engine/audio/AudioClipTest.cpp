// Decoding sound files into clips, and refusing bad ones with a message that names the file.
#include "engine/audio/AudioClip.h"

#include "SoundFiles.h"
#include "engine/FileLimits.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>

namespace {

using audiotest::TempFolder;
using engine::AudioClip;

// Writes small sound files with libsndfile, damages some of them, and checks what AudioClip makes
// of each. One table drives round trips through several formats and another pairs a way to spoil a
// file with the reason expected in the error. Loading does not decode the samples: later calls
// read the file again, so a test may change it in between, and the order of calls on a clip
// matters. Clips can also be made from samples in memory, which must pass their own checks of
// shape.
struct Encoding {
    const char* FileName;
    int Format;
    int Channels;
    int SampleRate;
    float Tolerance;  // per sample; 0 for lossy formats, compared by level instead
};

// GoogleTest finds this by argument-dependent lookup and names a failing case by its file instead
// of dumping the struct's bytes.
void PrintTo(const Encoding& e, std::ostream* out) {
    *out << e.FileName;
}

class AudioClipLoads : public ::testing::TestWithParam<Encoding> {};

TEST_P(AudioClipLoads, WhatWasWritten) {
    const Encoding& e = GetParam();
    TempFolder folder;
    // Different pitches per channel, so swapped or mixed channels show.
    const std::vector<float> written = audiotest::Tone(440.0, 0.25, e.SampleRate, 0.5f, e.Channels, 660.0);
    audiotest::WriteSound(folder.Path() / e.FileName, written, e.Channels, e.SampleRate, e.Format);

    std::string error;
    const auto clip = AudioClip::Load(folder.Path() / e.FileName, error);
    ASSERT_NE(clip, nullptr) << error;
    // Only the last extension is dropped: "Tune.Final.ogg" must give "Tune.Final".
    EXPECT_EQ(clip->Name(), std::filesystem::path(e.FileName).stem().string());
    EXPECT_EQ(clip->Channels(), e.Channels);
    EXPECT_EQ(clip->SampleRate(), e.SampleRate);
    // Samples are interleaved, so one frame is one sample from each channel.
    const std::size_t frames = written.size() / e.Channels;
    if (e.Tolerance > 0.0f) {
        ASSERT_EQ(clip->Frames(), frames);
        EXPECT_DOUBLE_EQ(clip->Duration(), static_cast<double>(frames) / e.SampleRate);
        for (std::size_t i = 0; i < written.size(); ++i)
            ASSERT_NEAR(clip->Samples()[i], written[i], e.Tolerance) << "sample " << i;
    } else {
        // A lossy codec may not give back the exact length, so 2% is allowed: about 220 of the Ogg
        // file's 11025 frames.
        EXPECT_NEAR(static_cast<double>(clip->Frames()), static_cast<double>(frames), frames * 0.02);
        audiotest::Sound decoded{clip->Channels(), clip->SampleRate(), 0, clip->Samples()};
        // A sine of peak 0.5 has an RMS level of 0.5/√2, about 0.354, whatever its pitch. The
        // level therefore holds for both channels even though single samples differ from those
        // written.
        EXPECT_NEAR(audiotest::Rms(decoded), 0.5 / std::sqrt(2.0), 0.02);
    }
}

// The 16-bit case allows 1/16384, two steps of 1/32768, for rounding. The float file should come
// back all but exact.
INSTANTIATE_TEST_SUITE_P(
    Formats, AudioClipLoads,
    ::testing::Values(Encoding{"beep.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050, 1.0f / 16384},
                      Encoding{"duet.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000, 1e-7f},
                      Encoding{"Tune.Final.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 44100, 0.0f}),
    [](const auto& i) {
        std::string name = i.param.FileName;
        // GoogleTest accepts only letters, digits and underscores in these names, so "beep.wav"
        // becomes "beep_wav".
        std::replace(name.begin(), name.end(), '.', '_');
        return name;
    });

// One way to make a file that must be refused. Make is given the full path to fill and may leave
// nothing there, as the missing case does. Reason is a part of the expected message, not the whole
// of it.
struct BadFile {
    const char* Case;
    const char* FileName;
    std::function<void(const std::filesystem::path&)> Make;
    const char* Reason;
};

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    // Binary mode keeps bytes from being translated on platforms that change line ends, and the
    // temporary stream is closed before the function returns.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Writes a whole mono 16-bit WAV of 4410 frames to the scratch path and returns its first bytes.
// The string starts out filled with zeros, so asking for more than the file holds would leave
// zeros at the end. The scratch file stays behind in the caller's folder.
std::string FirstBytesOfAWav(const std::filesystem::path& scratch, std::size_t count) {
    audiotest::WriteSound(scratch, audiotest::Tone(440, 0.1, 44100, 0.5f), 1, 44100,
                          SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    std::ifstream in(scratch, std::ios::binary);
    std::string bytes(count, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(count));
    return bytes;
}

TEST(AudioClip, BadFilesAreRefusedWithTheFileAndTheReason) {
    // The rows go from no file at all to files that open properly but break a limit. The 30 bytes
    // of the cut header end inside a WAV's 44-byte header, before any sample.
    const std::vector<BadFile> cases{
        {"missing", "missing.wav", [](const auto&) {}, "no such file"},
        {"folder", "folder.wav", [](const auto& p) { std::filesystem::create_directory(p); },
         "not a regular file"},
        {"empty", "empty.wav", [](const auto& p) { WriteBytes(p, ""); }, "cannot be read as sound"},
        {"text", "notes.wav", [](const auto& p) { WriteBytes(p, "these are not the sounds you want\n"); },
         "cannot be read as sound"},
        {"header cut short", "cut.wav",
         [](const auto& p) { WriteBytes(p, FirstBytesOfAWav(p.parent_path() / "scratch", 30)); },
         "cannot be read as sound"},
        {"no frames", "hollow.wav",
         [](const auto& p) { audiotest::WriteSound(p, {}, 1, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16); },
         "holds no sound"},
        {"three channels", "surround.wav",
         [](const auto& p) {
             // 300 samples make 100 whole frames of three channels, so the channel count is the
             // only thing wrong.
             audiotest::WriteSound(p, std::vector<float>(300, 0.1f), 3, 44100,
                                   SF_FORMAT_WAV | SF_FORMAT_PCM_16);
         },
         "3 channels"},
        {"bigger than a sound may be", "vast.wav",
         [](const auto& p) {
             audiotest::WriteSound(p, std::vector<float>(100, 0.1f), 1, 44100,
                                   SF_FORMAT_WAV | SF_FORMAT_PCM_16);
             // Growing a valid file to one byte past the limit means that its size alone is the
             // reason to refuse it. The added bytes read as zeros and need not be written out by
             // the test.
             std::filesystem::resize_file(p, engine::FileLimits::k_Sound + 1);
         },
         "refused, it is bigger than 64 MiB"},
        {"rate too low", "rumble.wav",
         [](const auto& p) {
             audiotest::WriteSound(p, std::vector<float>(100, 0.1f), 1, 500,
                                   SF_FORMAT_WAV | SF_FORMAT_PCM_16);
         },
         "sample rate of 500 Hz"},
    };
    for (const BadFile& bad : cases) {
        SCOPED_TRACE(bad.Case);
        // A fresh folder for each case keeps one case's files from being found by the next.
        TempFolder folder;
        const auto path = folder.Path() / bad.FileName;
        bad.Make(path);
        std::string error;
        EXPECT_EQ(AudioClip::Load(path, error), nullptr);
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // message begins with the path.
        EXPECT_EQ(error.rfind(path.string() + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(bad.Reason), std::string::npos) << error;
    }
}

TEST(AudioClip, HeaderThatOverstatesItsDataLoadsWhatIsThere) {
    TempFolder folder;
    const auto path = folder.Path() / "overstated.wav";
    // 44 header bytes and 4410 samples of 2 bytes each, 8864 in all: the complete file, of which
    // only the size fields are then changed.
    std::string bytes = FirstBytesOfAWav(folder.Path() / "scratch.wav", 44 + 2 * 4410);
    // Canonical 44-byte header: the RIFF size at 4 and the data size at 40 now claim about 4 GB.
    for (std::size_t at : {4u, 40u}) bytes.replace(at, 4, "\xf0\xff\xff\xff", 4);
    WriteBytes(path, bytes);

    std::string error;
    const auto clip = AudioClip::Load(path, error);
    ASSERT_NE(clip, nullptr) << error;
    // The count comes from the samples present, not from the size in the header.
    EXPECT_EQ(clip->Frames(), 4410u);
}

// A small FLAC file (under any name) whose header claims 230 million frames: the few it holds are all it
// gives, and memory is taken for those, not for the claim.
TEST(AudioClip, AFlacHeaderThatClaimsHoursTakesOnlyTheMemoryOfItsData) {
    TempFolder folder;
    // The name says WAV but the content is FLAC, so the format has to be recognised from the
    // bytes.
    const auto path = folder.Path() / "Music.wav";
    // 1000 frames of two channels, so 2000 samples in all.
    audiotest::WriteSound(path, audiotest::Tone(440, 1000.0 / 384000, 384000, 0.5f, 2), 2, 384000,
                          SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The patch below writes up to byte 25, so the file must be longer than that.
    ASSERT_GT(bytes.size(), 26u);
    ASSERT_EQ(bytes.substr(0, 4), "fLaC");
    // The stream's first block is its information: 36 bits of total frames end at byte 26.
    const uint64_t claimed = 230'000'000;
    // The 36-bit count starts in the low half of byte 21. The mask keeps the high half, which
    // belongs to the field before it. 230,000,000 fits in 32 bits, so the low half becomes 0.
    bytes[21] = static_cast<char>((static_cast<unsigned char>(bytes[21]) & 0xF0) | (claimed >> 32));
    // The other 32 bits go in with the highest byte first: the shifts are 24, 16, 8 and 0, which
    // give 0D B5 85 80.
    for (int i = 0; i < 4; ++i) bytes[22 + i] = static_cast<char>(claimed >> (8 * (3 - i)));
    WriteBytes(path, bytes);
    {
        // Opens the file with libsndfile directly to prove that the patched count is what a reader
        // sees. Without this check, a patch in the wrong place would let the test pass without
        // testing anything.
        SF_INFO info{};
        SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
        ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
        // Closed before the next assertion, which would return from the test and leak the handle.
        // The info was filled in by the open and stays valid.
        sf_close(f);
        ASSERT_EQ(info.frames, static_cast<sf_count_t>(claimed)) << "the claim did not take";
    }

    std::string error;
    const auto clip = AudioClip::Load(path, error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(clip->Frames(), 1000u);
    const std::vector<int16_t> pcm = clip->Pcm16();
    EXPECT_EQ(pcm.size(), 2000u);
    // Capacity is checked because a reserve made for the claim would not show in the size. The
    // limit of 1,048,576 samples lies far above the 2000 present and far below the 460 million
    // claimed.
    EXPECT_LT(pcm.capacity(), 1u << 20) << "memory was taken for the header's claim";
    EXPECT_EQ(clip->Samples().size(), 2000u);
    EXPECT_LT(clip->Samples().capacity(), 1u << 20) << "memory was taken for the header's claim";
}

// Compressed data may decode to at most k_MaxSamplesPerCompressedByte samples a byte of its file: ten
// seconds of silence packs far tighter than that, so it is refused as sound no real file holds.
TEST(AudioClip, CompressedDataThatDecodesToFarMoreThanItsBytesIsRefused) {
    TempFolder folder;
    const auto path = folder.Path() / "hush.flac";
    const std::size_t samples = 10 * 384000;
    audiotest::WriteSound(path, std::vector<float>(samples, 0.0f), 1, 384000,
                          SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    const auto bytes = std::filesystem::file_size(path);
    // A precondition of the test: the silence must pack tightly enough to pass the limit, or the
    // refusal below would not be reached.
    ASSERT_GT(samples, bytes * AudioClip::k_MaxSamplesPerCompressedByte) << "silence packed too loosely";
    std::string error;
    const auto clip = AudioClip::Load(path, error);
    // Loading still succeeds. The refusal shows only once the data is read, as a clip with no
    // frames and empty buffers rather than as an error.
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(clip->Frames(), 0u);
    EXPECT_TRUE(clip->Samples().empty());
    EXPECT_TRUE(clip->Pcm16().empty());
    // The same as plain samples, a byte or more each, is what it says it is.
    const auto plain = folder.Path() / "hush.wav";
    audiotest::WriteSound(plain, std::vector<float>(samples, 0.0f), 1, 384000,
                          SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const auto wav = AudioClip::Load(plain, error);
    ASSERT_NE(wav, nullptr) << error;
    EXPECT_EQ(wav->Frames(), samples);
    // With 100 bytes of plain data the bound is one sample a byte, so 100. Compressed data may
    // give k_MaxSamplesPerCompressedByte times as many.
    EXPECT_EQ(AudioClip::MostSamples(2, 1000, 100, true), 100u);
    EXPECT_EQ(AudioClip::MostSamples(2, 1000, 100, false), 100u * AudioClip::k_MaxSamplesPerCompressedByte);
    // With this many bytes the length limit is the smaller bound: 2 × 1000 samples a second for
    // k_MaxSeconds.
    EXPECT_EQ(AudioClip::MostSamples(2, 1000, 1u << 30, false),
              static_cast<std::size_t>(2 * 1000 * AudioClip::k_MaxSeconds));
}

TEST(AudioClip, SamplesAreDecodedOnlyWhenAskedFor) {
    TempFolder folder;
    const auto path = folder.Path() / "plop.wav";
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Six interleaved values in two channels make three frames. They include two values beyond
    // full scale and one NaN.
    const std::vector<float> written{0.5f, -0.25f, 2.0f, nan, -0.5f, -1.5f};
    audiotest::WriteSound(path, written, 2, 22050, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    std::string error;
    const auto clip = AudioClip::Load(path, error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_FALSE(clip->Decoded());
    // Counting the frames and handing the device its integers read the file but keep nothing.
    EXPECT_EQ(clip->Frames(), 3u);
    // Each value is scaled by 32767 and rounded: 0.5 gives 16383.5, so 16384, and -0.25 gives
    // -8191.75, so -8192. Values beyond full scale stop at ±32767, so -32768 does not appear, and
    // NaN becomes 0.
    const std::vector<int16_t> pcm{16384, -8192, 32767, 0, -16384, -32767};
    // Asked for before Samples, because that call keeps the floats and later conversions then
    // start from memory.
    EXPECT_EQ(clip->Pcm16(), pcm);
    EXPECT_FALSE(clip->Decoded());
    // The floats keep 2.0 and -1.5 as written. Only the NaN is replaced, and clamping is left to
    // the integer conversion.
    EXPECT_EQ(clip->Samples(), (std::vector<float>{0.5f, -0.25f, 2.0f, 0.0f, -0.5f, -1.5f}));
    EXPECT_TRUE(clip->Decoded());
    // From the floats in memory, the same integers.
    EXPECT_EQ(clip->Pcm16(), pcm);
    const auto made = AudioClip::FromSamples("made", {0.25f, -1.0f}, 1, 8000, error);
    ASSERT_NE(made, nullptr) << error;
    EXPECT_EQ(made->Pcm16(), (std::vector<int16_t>{8192, -32767}));
}

// The integers round half away from zero, as std::lround rounds the scaled float: the samples either
// side of each half-way point, and the ends, of both signs.
TEST(AudioClip, IntegersRoundAsLroundDoes) {
    // Both zeros, both ends of the range, and values so small that they must round to 0.
    std::vector<float> samples{0.0f, -0.0f, 1.0f, -1.0f, 1e-30f, -1e-30f};
    // From the first half-way point, 0.5, to the last one below full scale, 32766.5.
    for (int k : {0, 1, 2, 100, 16383, 32766}) {
        const float half = (static_cast<float>(k) + 0.5f) / 32767.0f;
        // The neighbouring floats catch a conversion that adds 0.5 and truncates: just under 0.5
        // the float sum can itself round up to 1, giving 1 where lround gives 0.
        for (float s : {std::nextafter(half, 0.0f), half, std::nextafter(half, 1.0f)}) {
            samples.push_back(s);
            samples.push_back(-s);
        }
    }
    std::vector<int16_t> expected;
    // The product is taken in float here too, so the expected value starts from the same rounded
    // number as the rule above describes.
    for (float s : samples) expected.push_back(static_cast<int16_t>(std::lround(s * 32767.0f)));
    std::string error;
    const auto clip = AudioClip::FromSamples("halves", samples, 1, 8000, error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(clip->Pcm16(), expected);
}

TEST(AudioClip, AFileSpoiltAfterLoadingPlaysAsSilence) {
    TempFolder folder;
    const auto path = folder.Path() / "gone.wav";
    audiotest::WriteSound(path, std::vector<float>(100, 0.1f), 1, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    std::string error;
    const auto clip = AudioClip::Load(path, error);
    ASSERT_NE(clip, nullptr) << error;
    // No samples have been asked for yet, so the clip holds none in memory and has to go back to
    // the file that is now gone.
    std::filesystem::remove(path);
    EXPECT_TRUE(clip->Pcm16().empty());
    EXPECT_TRUE(clip->Samples().empty());
    // The length follows what can be read now, not what was there at loading, so callers must cope
    // with a loaded clip of zero frames.
    EXPECT_EQ(clip->Frames(), 0u);
    EXPECT_EQ(clip->Duration(), 0.0);
}

TEST(AudioClip, NonFiniteSamplesBecomeSilence) {
    TempFolder folder;
    const auto path = folder.Path() / "wild.wav";
    const float inf = std::numeric_limits<float>::infinity();
    // A float file is needed here, since 16-bit samples cannot hold NaN or infinity.
    audiotest::WriteSound(path, {0.5f, std::numeric_limits<float>::quiet_NaN(), inf, -inf, -0.25f}, 1, 44100,
                          SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    std::string error;
    const auto clip = AudioClip::Load(path, error);
    ASSERT_NE(clip, nullptr) << error;
    // Infinities become 0 rather than full scale, so a broken sample is silent instead of a loud
    // click. The good samples around them keep their places.
    EXPECT_EQ(clip->Samples(), (std::vector<float>{0.5f, 0.0f, 0.0f, 0.0f, -0.25f}));
}

TEST(AudioClip, SamplesMadeInMemoryMustHaveAPlayableShape) {
    struct Shape {
        std::size_t Samples;
        int Channels;
        int SampleRate;
        const char* Reason;  // nullptr: accepted
    };
    // 100 samples do not divide by 6 either, yet that row expects the channel count in the
    // message, so this fault is the one to report. The 101 samples in two channels leave half a
    // frame over.
    const std::vector<Shape> shapes{
        {100, 1, 44100, nullptr},
        {100, 2, 8000, nullptr},
        {0, 1, 44100, "whole number of frames"},
        {101, 2, 44100, "whole number of frames"},
        {100, 0, 44100, "0 channels"},
        {100, 6, 44100, "6 channels"},
        {100, 1, 0, "sample rate"},
        {100, 1, 1000000, "sample rate"},
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(testing::Message()
                     << s.Samples << " samples, " << s.Channels << " channels, " << s.SampleRate << " Hz");
        std::string error;
        const auto clip = AudioClip::FromSamples("made", std::vector<float>(s.Samples, 0.1f), s.Channels,
                                                 s.SampleRate, error);
        if (!s.Reason) {
            ASSERT_NE(clip, nullptr) << error;
            EXPECT_EQ(clip->Name(), "made");
            // The division is made only for accepted shapes, so the row with 0 channels never
            // reaches it. 100 samples in two channels give 50 frames.
            EXPECT_EQ(clip->Frames(), s.Samples / s.Channels);
        } else {
            EXPECT_EQ(clip, nullptr);
            // There is no file here, so the message begins with the clip's given name where a load
            // would put the path.
            EXPECT_EQ(error.rfind("made: ", 0), 0u) << error;
            EXPECT_NE(error.find(s.Reason), std::string::npos) << error;
        }
    }
}

}  // namespace
