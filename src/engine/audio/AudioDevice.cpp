// Owning the OpenAL backend for the length of the device's life.
#include "engine/audio/AudioDevice.h"

#include "engine/audio/AudioBackend.h"

namespace engine {

AudioDevice::AudioDevice(std::string_view deviceName)
    : _backend(std::make_shared<AudioBackend>(deviceName)) {}

// Voices still hold the backend; closing it here frees the hardware now rather than when the last goes.
AudioDevice::~AudioDevice() {
    _backend->Close();
}

bool AudioDevice::IsOpen() const {
    return _backend->IsOpen();
}
const std::string& AudioDevice::Name() const {
    return _backend->Name;
}
const std::string& AudioDevice::Problem() const {
    return _backend->Problem;
}
void AudioDevice::SetClock(double seconds) {
    _backend->Clock = seconds;
}
double AudioDevice::Clock() const {
    return _backend->Clock;
}

}  // namespace engine
