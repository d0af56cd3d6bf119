// Mixing, levelling, fading and writing synthesised sound.
#include "Buffer.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <numbers>

namespace soundgen {

Buffer::Buffer(int channels, std::size_t frames, bool wraps)
    : _channels(channels), _wraps(wraps), _samples(frames * static_cast<std::size_t>(channels), 0.0f) {}

void Buffer::Add(std::int64_t frame, float value, float pan) {
    const auto frames = static_cast<std::int64_t>(Frames());
    if (frames == 0) return;
    if (_wraps) {
        frame %= frames;
        if (frame < 0) frame += frames;
    } else if (frame < 0 || frame >= frames) {
        return;
    }
    float* at = &_samples[static_cast<std::size_t>(frame) * _channels];
    if (_channels == 1) {
        at[0] += value;
        return;
    }
    const double angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0) * std::numbers::pi / 4.0;
    at[0] += value * static_cast<float>(std::cos(angle));
    at[1] += value * static_cast<float>(std::sin(angle));
}

float Buffer::Peak() const {
    float peak = 0.0f;
    for (float s : _samples) peak = std::max(peak, std::abs(s));
    return peak;
}

float Buffer::Rms() const {
    if (_samples.empty()) return 0.0f;
    double sum = 0.0;
    for (float s : _samples) sum += static_cast<double>(s) * s;
    return static_cast<float>(std::sqrt(sum / static_cast<double>(_samples.size())));
}

Buffer Buffer::Stereo() const {
    Buffer out(2, Frames(), _wraps);
    for (std::size_t f = 0; f < Frames(); ++f)
        for (int c = 0; c < 2; ++c) out._samples[f * 2 + c] = Get(f, std::min(c, _channels - 1));
    return out;
}

void Buffer::Limit(float ceiling, double window) {
    const auto n = static_cast<std::int64_t>(Frames());
    const auto w = std::max<std::int64_t>(1, static_cast<std::int64_t>(window * k_Rate));
    if (n == 0 || ceiling <= 0.0f) return;
    // The gain each frame may have at most.
    std::vector<float> allowed(static_cast<std::size_t>(n), 1.0f);
    for (std::int64_t f = 0; f < n; ++f)
        for (int c = 0; c < _channels; ++c) {
            const float a = std::abs(_samples[f * _channels + c]);
            if (a > ceiling) allowed[f] = std::min(allowed[f], ceiling / a);
        }
    // Outside a non-wrapping buffer there is nothing to hold down.
    auto allowedAt = [&](std::int64_t f) {
        if (_wraps) return allowed[static_cast<std::size_t>(((f % n) + n) % n)];
        return f < 0 || f >= n ? 1.0f : allowed[static_cast<std::size_t>(f)];
    };
    // The smallest allowed gain within w frames either side, for frames -w .. n+w-1. Every frame's
    // final gain is the mean of these over its own ±w, each of which is at most its allowed gain, so
    // no sample passes the ceiling while the gain still moves smoothly.
    const std::int64_t first = -w, count = n + 2 * w;
    std::vector<float> lowest(static_cast<std::size_t>(count));
    std::deque<std::int64_t> candidates;  // frames with increasing allowed gain
    std::int64_t next = first - w;
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t centre = first + i;
        for (; next <= centre + w; ++next) {
            while (!candidates.empty() && allowedAt(candidates.back()) >= allowedAt(next))
                candidates.pop_back();
            candidates.push_back(next);
        }
        while (candidates.front() < centre - w) candidates.pop_front();
        lowest[static_cast<std::size_t>(i)] = allowedAt(candidates.front());
    }
    std::vector<double> prefix(lowest.size() + 1, 0.0);
    for (std::size_t i = 0; i < lowest.size(); ++i) prefix[i + 1] = prefix[i] + lowest[i];
    for (std::int64_t f = 0; f < n; ++f) {
        // Frames f-w .. f+w are lowest[f .. f+2w].
        const double sum =
            prefix[static_cast<std::size_t>(f + 2 * w + 1)] - prefix[static_cast<std::size_t>(f)];
        const auto gain = static_cast<float>(sum / static_cast<double>(2 * w + 1));
        for (int c = 0; c < _channels; ++c) {
            float& s = _samples[f * _channels + c];
            // The mean can round a hair above the allowed gain; the clamp removes that.
            s = std::clamp(s * gain, -ceiling, ceiling);
        }
    }
}

void Buffer::LevelTo(float rms, float ceiling) {
    // The most the limiter is asked to take off the loudest peak: beyond that it would be heard. It
    // bounds the gain of all passes together, since after each the peak is back at the ceiling.
    constexpr float k_MostSquash = 3.0f;
    const float peak = Peak();
    if (peak <= 0.0f) return;
    const float mostGain = ceiling * k_MostSquash / peak;
    float gain = 1.0f;
    // Each pass lifts the level and limits it, which costs a little RMS; a few passes settle.
    for (int pass = 0; pass < 10; ++pass) {
        const float current = Rms();
        const float factor = std::min(rms / current, mostGain / gain);
        if (std::abs(std::log10(factor)) < 0.0025f) break;  // within 0.05 dB
        gain *= factor;
        for (float& s : _samples) s *= factor;
        Limit(ceiling);
    }
}

void Buffer::RemoveMean() {
    for (int c = 0; c < _channels; ++c) {
        double sum = 0.0;
        for (std::size_t f = 0; f < Frames(); ++f) sum += Get(f, c);
        const auto mean = static_cast<float>(sum / static_cast<double>(Frames()));
        for (std::size_t f = 0; f < Frames(); ++f) _samples[f * _channels + c] -= mean;
    }
}

void Buffer::NormalizePeak(float peak) {
    const float current = Peak();
    if (current <= 0.0f) return;
    const float factor = peak / current;
    for (float& s : _samples) s *= factor;
}

void Buffer::FadeIn(double seconds) {
    const auto n = std::min(Frames(), static_cast<std::size_t>(seconds * k_Rate));
    for (std::size_t f = 0; f < n; ++f) {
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
        error = path.string() + ": cannot be written (" + sf_strerror(nullptr) + ")";
        return false;
    }
    // Our own rounding, without dither, so silence stays exactly zero and output is reproducible.
    std::vector<short> pcm(_samples.size());
    std::transform(_samples.begin(), _samples.end(), pcm.begin(), [](float s) {
        return static_cast<short>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
    });
    const sf_count_t written = sf_writef_short(file, pcm.data(), static_cast<sf_count_t>(Frames()));
    const bool ok = written == static_cast<sf_count_t>(Frames());
    if (!ok) error = path.string() + ": write failed (" + sf_strerror(file) + ")";
    sf_close(file);
    return ok;
}

}  // namespace soundgen
