// A named piece of decoded sound (mono or stereo floats) that voices play.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
public:
    // Longest clip accepted, so a corrupt header cannot make us allocate gigabytes.
    static constexpr double k_MaxSeconds = 600.0;

    // Decodes a WAV or OGG file (anything libsndfile reads) into floats. The clip's name is the file
    // name without its extension. On failure returns nullptr and sets `error` to "<path>: <reason>";
    // never throws. Non-finite samples in float files are replaced by silence.
    static std::shared_ptr<AudioClip> Load(const std::filesystem::path& path, std::string& error);

    // Wraps samples made in memory (interleaved, nominally in [-1, 1]). Needs 1 or 2 channels, a sample
    // rate in [1000, 384000] Hz and a non-empty whole number of frames; otherwise returns nullptr and
    // sets `error` to "<name>: <reason>".
    static std::shared_ptr<AudioClip> FromSamples(std::string name, std::vector<float> interleaved,
                                                  int channels, int sampleRate, std::string& error);

    // Asset name: how callers find the clip.
    const std::string& Name() const { return _name; }
    int Channels() const { return _channels; }
    int SampleRate() const { return _sampleRate; }
    std::size_t Frames() const { return _samples.size() / static_cast<std::size_t>(_channels); }
    // Length in seconds when played at pitch 1.
    double Duration() const { return static_cast<double>(Frames()) / _sampleRate; }
    // Interleaved samples, Frames() * Channels() of them.
    const std::vector<float>& Samples() const { return _samples; }

private:
    AudioClip(std::string name, std::vector<float> samples, int channels, int sampleRate);

    std::string _name;
    std::vector<float> _samples;
    int _channels;
    int _sampleRate;
};

}  // namespace engine
