// A named piece of sound (mono or stereo floats) that voices play, decoded from its file when first needed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
public:
    // Longest clip accepted, so a corrupt header cannot make us allocate gigabytes.
    static constexpr double k_MaxSeconds = 600.0;
    // Most samples a byte of compressed data may decode to: far beyond any real codec's ratio on
    // real sound, yet it keeps a small file from decoding to gigabytes whatever its header says.
    static constexpr std::uintmax_t k_MaxSamplesPerCompressedByte = 256;

    // The most samples a file of `fileBytes` may decode to: a byte a sample when `raw` (samples stored
    // as they are), else k_MaxSamplesPerCompressedByte a byte; never more than k_MaxSeconds.
    static std::size_t MostSamples(int channels, int sampleRate, std::uintmax_t fileBytes, bool raw);

    // Opens a WAV or OGG file (anything libsndfile reads) and checks its header; the samples are
    // decoded into floats only when first asked for (a run without sound never holds them). The
    // clip's name is the file name without its extension. On failure returns nullptr and sets `error`
    // to "<path>: <reason>"; never throws. Non-finite samples in float files are replaced by silence.
    // Data that fails to decode later, or decodes to more than MostSamples allows, or cannot be held in
    // memory, is said once on stderr and plays as silence (no frames).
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
    // The frames the file really holds (its header's count is not trusted). Counting a file's frames
    // decodes it once without keeping the samples.
    std::size_t Frames() const;
    // Length in seconds when played at pitch 1.
    double Duration() const { return static_cast<double>(Frames()) / _sampleRate; }
    // Interleaved samples, Frames() * Channels() of them; decoded on the first call.
    const std::vector<float>& Samples() const;
    // The samples as 16-bit integers (clamped to [-1, 1]; silence where they are not finite), decoded
    // straight from the file unless the floats are in memory: a clip played through the sound device
    // never holds its floats at all. Empty when the file fails to decode.
    std::vector<int16_t> Pcm16() const;
    // True while the decoded samples are in memory.
    bool Decoded() const { return _decoded; }

private:
    AudioClip(std::string name, std::vector<float> samples, int channels, int sampleRate);
    AudioClip(std::filesystem::path file, int channels, int sampleRate);
    // Reads the whole file; keeps the samples only with `keep`, and appends them to `pcm` (when given)
    // as Pcm16 gives them. False (said once) when it fails.
    bool Decode(bool keep, std::vector<int16_t>* pcm) const;

    std::string _name;
    std::filesystem::path _file;  // empty for samples made in memory
    mutable std::vector<float> _samples;
    mutable bool _decoded = false;
    mutable bool _failed = false;
    mutable std::size_t _frames = 0;
    mutable bool _counted = false;
    int _channels;
    int _sampleRate;
};

}  // namespace engine
