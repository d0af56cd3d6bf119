// Decoding sound files into clips with libsndfile.
#include "engine/audio/AudioClip.h"

#include "engine/FileLimits.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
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
    if (!FileLimits::Fits(path, FileLimits::k_Sound, error)) return nullptr;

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

// Rounds half away from zero, as std::lround does, but inline: a minute of music is millions of samples,
// and a call into the maths library for each was most of its decoding. The sum is exact in double for
// any float of this range, so the truncation gives lround's result to the bit.
int16_t ToPcm16(float s) {
    if (!std::isfinite(s)) return 0;
    const double scaled = std::clamp(s, -1.0f, 1.0f) * 32767.0f;
    return static_cast<int16_t>(static_cast<int>(scaled + std::copysign(0.5, scaled)));
}

}  // namespace

namespace {

// Whether the file's data holds its samples as they are (at least a byte each); anything else is
// compressed.
bool IsRaw(const SF_INFO& info) {
    if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC) return false;
    switch (info.format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
        case SF_FORMAT_PCM_16:
        case SF_FORMAT_PCM_24:
        case SF_FORMAT_PCM_32:
        case SF_FORMAT_FLOAT:
        case SF_FORMAT_DOUBLE:
            return true;
        default:
            return false;
    }
}

}  // namespace

std::size_t AudioClip::MostSamples(int channels, int sampleRate, std::uintmax_t fileBytes, bool raw) {
    const auto longest = static_cast<std::uintmax_t>(k_MaxSeconds * sampleRate) * channels;
    const std::uintmax_t held =
        raw ? fileBytes : std::min<std::uintmax_t>(fileBytes, longest) * k_MaxSamplesPerCompressedByte;
    return static_cast<std::size_t>(std::min(longest, held));
}

bool AudioClip::Decode(bool keep, std::vector<int16_t>* pcm) const {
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
    if (!file || info.channels != _channels || info.samplerate != _sampleRate)
        return fail("cannot be read as sound any more");
    // The header's frame count is not trusted even as a hint (a few bytes may claim gigabytes): the
    // samples grow as they are decoded, chunk by chunk, up to what a file of this size can hold.
    std::error_code ec;
    const std::uintmax_t bytes = std::filesystem::file_size(_file, ec);
    if (ec) return fail("cannot be read as sound any more");
    const std::size_t most = MostSamples(info.channels, info.samplerate, bytes, IsRaw(info));
    constexpr sf_count_t k_Chunk = 16384;
    const std::size_t chunkSamples = static_cast<std::size_t>(k_Chunk) * info.channels;
    std::vector<float> samples;
    // Only counting: libsndfile hands 16-bit integers over more cheaply than floats, and the frames
    // are the same.
    const bool counting = !keep && !pcm;
    std::vector<short> counted;
    std::size_t held = 0;  // samples decoded so far
    try {
        for (;;) {
            // Without `keep`, one chunk is reused: only the count is wanted.
            const std::size_t at = keep ? held : 0;
            if (counting && counted.empty()) counted.resize(chunkSamples);
            if (!counting && samples.size() < at + chunkSamples) samples.resize(at + chunkSamples);
            const sf_count_t got = counting ? sf_readf_short(file.get(), counted.data(), k_Chunk)
                                            : sf_readf_float(file.get(), samples.data() + at, k_Chunk);
            if (got <= 0) break;
            const std::size_t n = static_cast<std::size_t>(got) * info.channels;
            if (pcm) {
                const std::size_t had = pcm->size();
                pcm->resize(had + n);
                std::transform(samples.data() + at, samples.data() + at + n, pcm->data() + had, ToPcm16);
            }
            held += n;
            if (held > most)
                return fail(held > static_cast<std::size_t>(k_MaxSeconds * info.samplerate) * info.channels
                                ? "is longer than " + std::to_string(static_cast<int>(k_MaxSeconds)) + " s"
                                : "decodes to more sound than its " + std::to_string(bytes) +
                                      " bytes can hold");
        }
    } catch (const std::bad_alloc&) {
        if (pcm) std::vector<int16_t>().swap(*pcm);
        return fail("too big to hold in memory");
    }
    if (sf_error(file.get()) != SF_ERR_NO_ERROR)
        return fail("cannot be decoded (" + Trimmed(sf_strerror(file.get())) + ")");
    if (held == 0) return fail("holds no sound");
    _frames = held / static_cast<std::size_t>(info.channels);
    _counted = true;
    if (keep) {
        samples.resize(held);
        samples.shrink_to_fit();
        // A float file may hold NaN or infinity; nothing downstream should ever see them.
        std::replace_if(
            samples.begin(), samples.end(), [](float s) { return !std::isfinite(s); }, 0.0f);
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
