// Test helpers: writing and reading sound files with libsndfile, measuring them, and scratch folders.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace audiotest {

struct Sound {
    int Channels = 0;
    int SampleRate = 0;
    int Format = 0;
    std::vector<float> Samples;  // interleaved
    std::size_t Frames() const { return Channels ? Samples.size() / Channels : 0; }
    double Seconds() const { return SampleRate ? static_cast<double>(Frames()) / SampleRate : 0.0; }
    float At(std::size_t frame, int channel) const { return Samples[frame * Channels + channel]; }
};

// Reads a whole file; on failure records a test failure naming the file and returns an empty Sound.
Sound ReadSound(const std::filesystem::path& path);
// Writes interleaved samples in the given libsndfile format; records a test failure if it cannot.
void WriteSound(const std::filesystem::path& path, const std::vector<float>& interleaved, int channels,
                int sampleRate, int format);

// A sine of constant amplitude, the same on every channel unless `hzRight` is set for a second one.
std::vector<float> Tone(double hz, double seconds, int sampleRate, float amplitude, int channels = 1,
                        double hzRight = 0.0);

// Root mean square over all channels of frames [begin, end).
double Rms(const Sound& sound, std::size_t begin, std::size_t end);
double Rms(const Sound& sound);
// Largest magnitude over all channels of frames [begin, end).
float Peak(const Sound& sound, std::size_t begin, std::size_t end);

// First and last frame where any channel's magnitude exceeds `threshold`.
struct Span {
    bool Found = false;
    std::size_t First = 0, Last = 0;
};
Span Audible(const Sound& sound, float threshold);

// A fresh folder under the system's temporary directory, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

}  // namespace audiotest
