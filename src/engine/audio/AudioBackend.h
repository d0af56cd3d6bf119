// The OpenAL device and context behind an AudioDevice, and the sources and buffers made on it.
// Internal to skerry_audio: voices and the device share it so it outlives whichever goes last.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioClip;

class AudioBackend {
public:
    // Opens the named device (empty: the system default) and makes its context current. On failure the
    // backend is silent: IsOpen() is false and Problem says why. Never throws.
    explicit AudioBackend(std::string_view deviceName);
    ~AudioBackend();
    AudioBackend(const AudioBackend&) = delete;
    AudioBackend& operator=(const AudioBackend&) = delete;

    bool IsOpen() const { return _device != nullptr; }
    // Frees every source and buffer, then the context and the device. Later calls are no-ops.
    void Close();

    // A new source set up for flat (non-positional) playback, or 0 when silent or out of sources.
    ALuint CreateSource();
    void DeleteSource(ALuint source);
    // The clip's buffer on this device, uploaded on first use; 0 when silent, on a device that discards
    // its output (OpenAL Soft's null one: the clip is only checked) or when the upload failed.
    ALuint BufferFor(const std::shared_ptr<const AudioClip>& clip);
    // What OpenAL Soft calls its null output, which mixes into nothing.
    static constexpr std::string_view k_DiscardingDevice = "No Output";

    // Seconds on the caller's clock; voices measure playback against it.
    double Clock = 0.0;
    // The device's name when open.
    std::string Name;
    // Why the backend is silent, when it is.
    std::string Problem;

private:
    struct Upload {
        std::weak_ptr<const AudioClip> Clip;
        const AudioClip* Key;
        ALuint Buffer;
    };
    void ForgetDeadClips();

    // OpenAL has a single current context per process, so only one backend may hold a device.
    static bool s_deviceHeld;

    ALCdevice* _device = nullptr;
    ALCcontext* _context = nullptr;
    bool _discards = false;  // nothing it mixes is heard
    std::vector<ALuint> _sources;
    std::vector<Upload> _uploads;
};

}  // namespace engine
