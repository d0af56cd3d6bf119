// Mixing, levelling, fading and writing synthesised sound.
#include "Buffer.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace soundgen {

// Samples are interleaved, so channel c of frame f sits at f * channels + c, which is also the
// order sf_writef_short reads. They start at zero because Add accumulates onto them.
Buffer::Buffer(int channels, std::size_t frames, bool wraps)
    : _channels(channels), _wraps(wraps), _samples(frames * static_cast<std::size_t>(channels), 0.0f) {}

void Buffer::Add(std::int64_t frame, float value, float pan) {
    const auto frames = static_cast<std::int64_t>(Frames());
    // Leaving here also keeps the modulo below from dividing by zero.
    if (frames == 0) return;
    if (_wraps) {
        frame %= frames;
        // The C++ remainder takes the sign of the dividend: with 100 frames, -1 % 100 stays -1 and
        // becomes 99 here.
        if (frame < 0) frame += frames;
    } else if (frame < 0 || frame >= frames) {
        return;
    }
    float* at = &_samples[static_cast<std::size_t>(frame) * _channels];
    if (_channels == 1) {
        at[0] += value;
        return;
    }
    // Equal-power panning maps -1..1 to 0..pi/2, so the squared gains sum to one. Centre gives
    // pi/4, about 0.707 on each side; mono has returned above with the full value.
    const double angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0) * std::numbers::pi / 4.0;
    at[0] += value * static_cast<float>(std::cos(angle));
    at[1] += value * static_cast<float>(std::sin(angle));
}

float Buffer::Peak() const {
    float peak = 0.0f;
    for (float s : _samples) peak = std::max(peak, std::abs(s));
    return peak;
}

void Buffer::RemoveMean() {
    for (int c = 0; c < _channels; ++c) {
        // Each channel gets its own mean, summed in double so that rounding error stays small over
        // long buffers.
        double sum = 0.0;
        for (std::size_t f = 0; f < Frames(); ++f) sum += Get(f, c);
        const auto mean = static_cast<float>(sum / static_cast<double>(Frames()));
        for (std::size_t f = 0; f < Frames(); ++f) _samples[f * _channels + c] -= mean;
    }
}

void Buffer::NormalizePeak(float peak) {
    const float current = Peak();
    // Silence has no level to scale from, and dividing by its zero peak would spoil the samples.
    if (current <= 0.0f) return;
    const float factor = peak / current;
    for (float& s : _samples) s *= factor;
}

void Buffer::FadeIn(double seconds) {
    const auto n = std::min(Frames(), static_cast<std::size_t>(seconds * k_Rate));
    for (std::size_t f = 0; f < n; ++f) {
        // Raised cosine: for n = 4 the gains are 0, 0.146, 0.5 and 0.854, reaching 1 at the first
        // untouched frame.
        const auto gain = static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * f / n));
        for (int c = 0; c < _channels; ++c) _samples[f * _channels + c] *= gain;
    }
}

void Buffer::FadeOut(double seconds) {
    const std::size_t frames = Frames();
    const auto n = std::min(frames, static_cast<std::size_t>(seconds * k_Rate));
    // The last frame lands on exactly zero gain.
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t f = frames - n + i;
        // Using i + 1 mirrors FadeIn: for n = 4 the gains are 0.854, 0.5, 0.146 and 0.
        const auto gain = static_cast<float>(0.5 + 0.5 * std::cos(std::numbers::pi * (i + 1) / n));
        for (int c = 0; c < _channels; ++c) _samples[f * _channels + c] *= gain;
    }
}

bool Buffer::WriteWav(const std::filesystem::path& path, std::string& error) const {
    SF_INFO info{};
    info.samplerate = k_Rate;
    info.channels = _channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        // No handle exists after a failed open, so the null argument asks libsndfile for its last
        // open error.
        error = path.string() + ": cannot be written (" + sf_strerror(nullptr) + ")";
        return false;
    }
    // Our own rounding, without dither, so silence stays exactly zero and output is reproducible.
    std::vector<short> pcm(_samples.size());
    std::transform(_samples.begin(), _samples.end(), pcm.begin(), [](float s) {
        // Clamping first keeps the product within short: 1.5 becomes 32767 and -1 becomes -32767.
        return static_cast<short>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
    });
    const sf_count_t written = sf_writef_short(file, pcm.data(), static_cast<sf_count_t>(Frames()));
    const bool ok = written == static_cast<sf_count_t>(Frames());
    // The message must be fetched before sf_close, which frees the handle.
    if (!ok) error = path.string() + ": write failed (" + sf_strerror(file) + ")";
    sf_close(file);
    return ok;
}

}  // namespace soundgen
