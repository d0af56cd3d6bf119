// A block of synthesised sound at 44.1 kHz that instruments add into and that is written as a WAV file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace soundgen {

class Buffer {
public:
    static constexpr int k_Rate = 44100;

    // Silence of the given length. A wrapping buffer is a loop: what is added past its end continues
    // at its start, so tails ring across the seam and the loop joins without a click.
    Buffer(int channels, std::size_t frames, bool wraps = false);
    static Buffer OfSeconds(int channels, double seconds) {
        return Buffer(channels, static_cast<std::size_t>(seconds * k_Rate + 0.5));
    }

    int Channels() const { return _channels; }
    std::size_t Frames() const { return _samples.size() / static_cast<std::size_t>(_channels); }
    bool Wraps() const { return _wraps; }

    // Adds a mono value at a frame, panned from -1 (left) to 1 (right) with equal power; a mono buffer
    // ignores the pan. Frames outside the buffer are dropped unless it wraps.
    void Add(std::int64_t frame, float value, float pan = 0.0f);
    float Get(std::size_t frame, int channel) const { return _samples[frame * _channels + channel]; }

    float Peak() const;
    // Root mean square over every channel.
    float Rms() const;
    // The same sound on two equal channels. A mono clip is panned to the centre by the mixer and comes
    // out some 4.5 dB quieter than a stereo one, so effects ship as stereo to reach full level.
    Buffer Stereo() const;
    // Removes any constant offset; safe for loops since it changes every sample alike.
    void RemoveMean();
    // Scales so the largest magnitude is `peak`.
    void NormalizePeak(float peak);
    // A look-ahead limiter: lowers the gain smoothly around every sample that would pass `ceiling`, so
    // no sample does, and leaves the rest alone. `window` is both the attack and the release time. A
    // wrapping buffer is limited round its seam.
    void Limit(float ceiling, double window = 0.005);
    // Makes a sound dense: brings its RMS to `rms` with its peaks held under `ceiling` by the limiter.
    // Stops short of `rms` when the limiter would have to squash more than a few dB.
    void LevelTo(float rms, float ceiling);
    // Raised-cosine ramps from and to exact silence at the ends.
    void FadeIn(double seconds);
    void FadeOut(double seconds);

    // Writes 16-bit PCM WAV. On failure returns false and sets `error` to "<path>: <reason>".
    bool WriteWav(const std::filesystem::path& path, std::string& error) const;

private:
    int _channels;
    bool _wraps;
    std::vector<float> _samples;
};

}  // namespace soundgen
