// Decoding sound files into clips with libsndfile.
#include "engine/audio/AudioClip.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <system_error>

namespace engine {

namespace {

// Makes clips from sound files or from samples in memory. Load checks only the header and leaves
// the audio on disk; Decode reads it when Frames, Samples or Pcm16 first needs it. What those
// const calls learn is cached in the clip, including a failure, after which the clip stays silent
// and the file is not tried again. Both ways in apply the same limits on channels, rate and
// length, and replace non-finite samples with zero.
constexpr int k_MinRate = 1000;
constexpr int k_MaxRate = 384000;

std::string Describe(const std::filesystem::path& path, const std::string& reason) {
    return path.string() + ": " + reason;
}

// libsndfile's messages end with a full stop or a newline; ours are embedded in a longer line.
std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '.' || text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

// Lets unique_ptr close the file on every early return.
struct SndFileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

}  // namespace

// Callers must have checked that `channels` is not zero. The frame count reads the member, as the
// parameter has been moved from, so _samples must be declared before _frames. For example, 88200
// stereo samples make 44100 frames.
AudioClip::AudioClip(std::string name, std::vector<float> samples, int channels, int sampleRate)
    : _name(std::move(name)),
      _samples(std::move(samples)),
      _decoded(true),
      _frames(_samples.size() / static_cast<std::size_t>(channels)),
      _counted(true),
      _channels(channels),
      _sampleRate(sampleRate) {}

// The name is the file name without its extension, so "door.wav" becomes "door". It is taken from
// `file` before the move, so _name must be declared before _file.
AudioClip::AudioClip(std::filesystem::path file, int channels, int sampleRate)
    : _name(file.stem().string()), _file(std::move(file)), _channels(channels), _sampleRate(sampleRate) {}

// Returns null and sets `error` on failure; on success `error` is left as it was. The error_code
// overloads report file system trouble without throwing.
std::shared_ptr<AudioClip> AudioClip::Load(const std::filesystem::path& path, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        error = Describe(path, "no such file");
        return nullptr;
    }
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = Describe(path, "not a regular file");
        return nullptr;
    }

    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndFileCloser> file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file) {
        error = Describe(path, "cannot be read as sound (" + Trimmed(sf_strerror(nullptr)) + ")");
        return nullptr;
    }
    if (info.channels != 1 && info.channels != 2) {
        error = Describe(path, "has " + std::to_string(info.channels) +
                                   " channels; only mono and stereo clips are supported");
        return nullptr;
    }
    if (info.samplerate < k_MinRate || info.samplerate > k_MaxRate) {
        error =
            Describe(path, "has an unsupported sample rate of " + std::to_string(info.samplerate) + " Hz");
        return nullptr;
    }
    // The limit is in time, so the frame limit grows with the sample rate.
    const auto maxFrames = static_cast<sf_count_t>(k_MaxSeconds * info.samplerate);
    if (info.frames > maxFrames) {
        error = Describe(path, "is longer than " + std::to_string(static_cast<int>(k_MaxSeconds)) + " s");
        return nullptr;
    }
    if (info.frames <= 0) {
        error = Describe(path, "holds no sound");
        return nullptr;
    }
    return std::shared_ptr<AudioClip>(new AudioClip(path, info.channels, info.samplerate));
}

namespace {

// 0.5 becomes 16384, and -1 becomes -32767, so -32768 is never produced. Values past full scale
// are clamped, but infinity becomes silence. NaN has to be caught first, as neither clamp nor
// lround gives it a useful value.
int16_t ToPcm16(float s) {
    if (!std::isfinite(s)) return 0;
    return static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
}

}  // namespace

// Reads the whole file once. `keep` stores the floats in the clip, `pcm` collects 16-bit samples,
// and with neither the frames are just counted.
bool AudioClip::Decode(bool keep, std::vector<int16_t>* pcm) const {
    // Marks the clip as counted with 0 frames, so Frames does not open the file again. The early
    // return on _failed means the message is printed once per clip.
    auto fail = [&](const std::string& reason) {
        _failed = true;
        _frames = 0;
        _counted = true;
        std::fprintf(stderr, "audio: %s; it plays as silence\n", Describe(_file, reason).c_str());
        return false;
    };
    if (_failed) return false;
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndFileCloser> file(sf_open(_file.c_str(), SFM_READ, &info));
    // The file may have changed since Load. The clip's channel count and rate are already fixed,
    // so data that disagrees with them is refused.
    if (!file || info.channels != _channels || info.samplerate != _sampleRate)
        return fail("cannot be read as sound any more");
    // The header's frame count is only a hint: read until the data runs out, up to the cap.
    const auto maxFrames = static_cast<sf_count_t>(k_MaxSeconds * info.samplerate);
    constexpr sf_count_t k_Chunk = 65536;
    std::vector<float> samples;
    // The header's count (plus a chunk) is usually right, so the samples are not copied as they grow.
    const auto expected =
        static_cast<std::size_t>((std::min(info.frames, maxFrames) + k_Chunk) * info.channels);
    if (keep) samples.reserve(expected);
    if (pcm) pcm->reserve(expected);
    sf_count_t frames = 0;
    for (;;) {
        // Without `keep`, one chunk is reused: only the count is wanted.
        sf_count_t at = keep ? frames : 0;
        samples.resize(static_cast<std::size_t>((at + k_Chunk) * info.channels));
        const sf_count_t got = sf_readf_float(file.get(), samples.data() + at * info.channels, k_Chunk);
        // A read returns 0 both at the end and on an error; sf_error tells them apart after the
        // loop.
        if (got <= 0) break;
        if (pcm)
            std::transform(samples.data() + at * info.channels, samples.data() + (at + got) * info.channels,
                           std::back_inserter(*pcm), ToPcm16);
        frames += got;
        // Checked after every chunk, so a file longer than its header claims can't use memory far
        // beyond the limit.
        if (frames > maxFrames)
            return fail("is longer than " + std::to_string(static_cast<int>(k_MaxSeconds)) + " s");
    }
    if (sf_error(file.get()) != SF_ERR_NO_ERROR)
        return fail("cannot be decoded (" + Trimmed(sf_strerror(file.get())) + ")");
    if (frames == 0) return fail("holds no sound");
    _frames = static_cast<std::size_t>(frames);
    _counted = true;
    if (keep) {
        // Cuts off the unused room left by the last read.
        samples.resize(static_cast<std::size_t>(frames * info.channels));
        // A float file may hold NaN or infinity; nothing downstream should ever see them.
        std::replace_if(
            samples.begin(), samples.end(), [](float s) { return !std::isfinite(s); }, 0.0f);
        // Set only after every check has passed, so a failed decode stores no partial sound.
        _samples = std::move(samples);
        _decoded = true;
    }
    return true;
}

// Converts the cached floats when there are any; otherwise it decodes straight to 16 bits without
// keeping floats in the clip. The result is empty on failure, which AudioBackend::BufferFor
// answers with buffer 0.
std::vector<int16_t> AudioClip::Pcm16() const {
    std::vector<int16_t> pcm;
    if (_decoded || _file.empty()) {
        pcm.resize(_samples.size());
        std::transform(_samples.begin(), _samples.end(), pcm.begin(), ToPcm16);
    } else if (!Decode(false, &pcm)) {
        // Decode may have added some chunks before it failed.
        pcm.clear();
    }
    return pcm;
}

// The first call may read the whole file, since the count comes from the data and not from the
// header.
std::size_t AudioClip::Frames() const {
    if (!_counted) Decode(false, nullptr);
    return _frames;
}

// Decodes once and keeps the floats for the clip's lifetime. After a failure the returned vector
// is empty.
const std::vector<float>& AudioClip::Samples() const {
    if (!_decoded && !_failed) Decode(true, nullptr);
    return _samples;
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<float> interleaved,
                                                  int channels, int sampleRate, std::string& error) {
    if (channels != 1 && channels != 2) {
        error = name + ": has " + std::to_string(channels) +
                " channels; only mono and stereo clips are supported";
        return nullptr;
    }
    if (sampleRate < k_MinRate || sampleRate > k_MaxRate) {
        error = name + ": has an unsupported sample rate of " + std::to_string(sampleRate) + " Hz";
        return nullptr;
    }
    // Five samples can't be split into stereo frames, so they are refused. This also makes the
    // division below exact.
    if (interleaved.empty() || interleaved.size() % static_cast<std::size_t>(channels) != 0) {
        error = name + ": needs a non-empty whole number of frames";
        return nullptr;
    }
    if (static_cast<double>(interleaved.size() / channels) > k_MaxSeconds * sampleRate) {
        error = name + ": is longer than " + std::to_string(static_cast<int>(k_MaxSeconds)) + " s";
        return nullptr;
    }
    std::replace_if(
        interleaved.begin(), interleaved.end(), [](float s) { return !std::isfinite(s); }, 0.0f);
    return std::shared_ptr<AudioClip>(
        new AudioClip(std::move(name), std::move(interleaved), channels, sampleRate));
}

}  // namespace engine
