// Test helpers for sound files and scratch folders.
#include "SoundFiles.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

namespace audiotest {

Sound ReadSound(const std::filesystem::path& path) {
    // sf_open in read mode expects the format field to be zero, so the struct is cleared first.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        // A failed open leaves no handle to ask, so the null argument fetches the library's last
        // open error.
        ADD_FAILURE() << path << ": " << sf_strerror(nullptr);
        return {};
    }
    Sound sound{info.channels, info.samplerate, info.format, {}};
    // Sized in single values, not frames: 100 stereo frames need 200 floats.
    sound.Samples.resize(static_cast<std::size_t>(info.frames * info.channels));
    const sf_count_t got = sf_readf_float(file, sound.Samples.data(), info.frames);
    // Cut back to what was really read. A short read would otherwise leave a tail of zeros that
    // lengthens Frames() and lowers Rms; a negative count becomes 0.
    sound.Samples.resize(static_cast<std::size_t>(std::max<sf_count_t>(got, 0) * info.channels));
    sf_close(file);
    return sound;
}

void WriteSound(const std::filesystem::path& path, const std::vector<float>& interleaved, int channels,
                int sampleRate, int format) {
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = sampleRate;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << path << ": " << sf_strerror(nullptr);
    // Rounds down, so values that do not fill a last frame are not written. `channels` must not be
    // 0.
    const auto frames = static_cast<sf_count_t>(interleaved.size() / channels);
    EXPECT_EQ(sf_writef_float(file, interleaved.data(), frames), frames) << path;
    sf_close(file);
}

std::vector<float> Tone(double hz, double seconds, int sampleRate, float amplitude, int channels,
                        double hzRight) {
    // The fraction of a frame is cut off: 0.5 s at 44100 Hz is 22050 frames.
    const auto frames = static_cast<std::size_t>(seconds * sampleRate);
    std::vector<float> out(frames * channels);
    for (std::size_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) {
            // Channel 1 alone can take `hzRight`; zero or less leaves it at `hz`.
            const double freq = c == 1 && hzRight > 0.0 ? hzRight : hz;
            out[f * channels + c] =
                static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * freq * f / sampleRate));
        }
    return out;
}

// `end` may lie past the sound and is clamped. An empty range gives 0 instead of dividing by zero.
// A sine of amplitude 0.5 measures about 0.354 over whole periods.
double Rms(const Sound& sound, std::size_t begin, std::size_t end) {
    end = std::min(end, sound.Frames());
    if (begin >= end) return 0.0;
    double sum = 0.0;
    for (std::size_t f = begin; f < end; ++f)
        for (int c = 0; c < sound.Channels; ++c) sum += static_cast<double>(sound.At(f, c)) * sound.At(f, c);
    return std::sqrt(sum / static_cast<double>((end - begin) * sound.Channels));
}

double Rms(const Sound& sound) {
    return Rms(sound, 0, sound.Frames());
}

float Peak(const Sound& sound, std::size_t begin, std::size_t end) {
    end = std::min(end, sound.Frames());
    float peak = 0.0f;
    for (std::size_t f = begin; f < end; ++f)
        for (int c = 0; c < sound.Channels; ++c) peak = std::max(peak, std::abs(sound.At(f, c)));
    return peak;
}

// First is set once and Last at each louder frame, so quiet gaps between them do not split the
// span.
Span Audible(const Sound& sound, float threshold) {
    Span span;
    for (std::size_t f = 0; f < sound.Frames(); ++f)
        for (int c = 0; c < sound.Channels; ++c)
            if (std::abs(sound.At(f, c)) > threshold) {
                if (!span.Found) span.First = f;
                span.Found = true;
                span.Last = f;
            }
    return span;
}

TempFolder::TempFolder() {
    static std::atomic<int> s_count{0};
    // The process id keeps parallel test processes apart, the counter several folders within one
    // process.
    _path = std::filesystem::temp_directory_path() /
            ("skerry-audio-" + std::to_string(getpid()) + "-" + std::to_string(s_count++));
    // Process ids come round again, so a folder left by an earlier run is emptied first.
    std::filesystem::remove_all(_path);
    std::filesystem::create_directories(_path);
}

TempFolder::~TempFolder() {
    // The overload with an error code does not throw on a failed removal; an exception leaving a
    // destructor would end the program.
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
}

}  // namespace audiotest
