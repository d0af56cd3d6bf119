// The process's sound output: an OpenAL device and context, or silence when there is none.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace engine {

class AudioBackend;

// An explicit object rather than a global so its owner decides when sound starts and stops, and tests
// can open and close one per case. Only one can hold the hardware at a time (OpenAL keeps a single
// current context per process); any other runs silent.
//
// Silent mode (no sound card, a device that will not open, or a second device) is not an error for
// callers: every voice call still works and keeps the same timing, only nothing is heard.
//
// Voices keep time on the device's clock, not on OpenAL's playback state, so whether a voice is playing
// depends only on what the game did and when; a headless run that steps faster than real time sees the
// same answers as a windowed one. Main thread only.
class AudioDevice {
public:
    // Opens the named device, or the system default when empty (honours ALSOFT_DRIVERS and ALSOFT_CONF
    // from the environment, read by OpenAL at its first use in the process). If that fails, prints one
    // line to stderr saying why and runs silent. Never throws.
    explicit AudioDevice(std::string_view deviceName = {});
    // Stops every voice made on this device and frees what OpenAL holds. Voices may outlive the device;
    // they fall silent and their clock stops.
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // True when sound is really being output.
    bool IsOpen() const;
    // The device's name as OpenAL reports it (e.g. "No Output" for the null backend); empty when silent.
    const std::string& Name() const;
    // Why the device is silent; empty when it is open.
    const std::string& Problem() const;

    // Sets the time, in seconds, that voices measure playback against. Call it once per frame with the
    // game's unscaled clock, before anything plays or asks whether a voice is playing; it must not go
    // backwards. Until it is first called the clock reads 0.
    void SetClock(double seconds);
    double Clock() const;

private:
    friend class AudioVoice;
    std::shared_ptr<AudioBackend> _backend;
};

}  // namespace engine
