// Fuzzes the sound files the game reads (WAV, OGG, anything libsndfile opens): a refusal names the file,
// and a clip loaded is mono or stereo at a rate it plays, no longer than the cap, with as many finite
// samples as it says, the same ones as 16-bit integers.
#include <unistd.h>

#include <cmath>
#include <fstream>

#include "FuzzSupport.h"
#include "engine/audio/AudioClip.h"

namespace skerry_fuzz {

int FuzzSound(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    static const fs::path s_file = ScratchFolder() / ("skerry-fuzz-sound-" + std::to_string(getpid()) + ".wav");
    const RemovedAfter cleanUp{s_file};
    {
        std::ofstream out(s_file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        SKERRY_FUZZ_CHECK(static_cast<bool>(out));
    }
    std::string error;
    auto clip = engine::AudioClip::Load(s_file, error);
    if (!clip) {
        const std::string prefix = s_file.string() + ": ";
        SKERRY_FUZZ_CHECK(error.rfind(prefix, 0) == 0 && error.size() > prefix.size());
        return 0;
    }
    SKERRY_FUZZ_CHECK(error.empty());
    SKERRY_FUZZ_CHECK(clip->Name() == s_file.stem().string());
    SKERRY_FUZZ_CHECK(clip->Channels() == 1 || clip->Channels() == 2);
    SKERRY_FUZZ_CHECK(clip->SampleRate() >= 1000 && clip->SampleRate() <= 384000);
    const auto channels = static_cast<size_t>(clip->Channels());
    const size_t frames = clip->Frames();
    SKERRY_FUZZ_CHECK(static_cast<double>(frames) <= engine::AudioClip::k_MaxSeconds * clip->SampleRate());
    const std::vector<float>& samples = clip->Samples();
    // A file that fails to decode plays as silence: no frames, no samples.
    SKERRY_FUZZ_CHECK(clip->Decoded() ? frames > 0 && samples.size() == frames * channels : samples.empty());
    SKERRY_FUZZ_CHECK(clip->Frames() == samples.size() / channels);
    for (float s : samples) SKERRY_FUZZ_CHECK(std::isfinite(s));
    const std::vector<int16_t> pcm = clip->Pcm16();
    SKERRY_FUZZ_CHECK(pcm.size() == samples.size());
    SKERRY_FUZZ_CHECK(std::isfinite(clip->Duration()) && clip->Duration() <= engine::AudioClip::k_MaxSeconds);
    return 0;
}

}  // namespace skerry_fuzz
