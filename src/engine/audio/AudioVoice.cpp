// Playing a clip on one OpenAL source while keeping its timing on the device's clock.
#include "engine/audio/AudioVoice.h"

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

// Keeps two things side by side: a position worked out from the device's clock, and an OpenAL
// source that makes the sound. The position rests on an anchor, a clock reading paired with the
// seconds into the clip at that moment, and is extended from there at the current pitch. A change
// of pitch or looping while playing must therefore move the anchor before the new value is stored.
// The direct OpenAL calls are made only with an open backend and a nonzero source, while the
// timing runs regardless.
AudioVoice::AudioVoice(AudioDevice& device) : _backend(device._backend) {
    _source = _backend->CreateSource();
}

AudioVoice::~AudioVoice() {
    // A moved-from voice has no backend, so it has no source to give back.
    if (_backend) _backend->DeleteSource(_source);
}

AudioVoice::AudioVoice(AudioVoice&& other) noexcept
    : _backend(std::move(other._backend)),
      _source(std::exchange(other._source, 0)),
      _clip(std::move(other._clip)),
      _volume(other._volume),
      _pitch(other._pitch),
      _loop(other._loop),
      _muted(other._muted),
      _started(std::exchange(other._started, false)),
      _anchorClock(other._anchorClock),
      _anchorPosition(other._anchorPosition) {}

AudioVoice& AudioVoice::operator=(AudioVoice&& other) noexcept {
    if (this == &other) return *this;
    // This voice's own source must go back to its own backend before both are overwritten.
    if (_backend) _backend->DeleteSource(_source);
    _backend = std::move(other._backend);
    _source = std::exchange(other._source, 0);
    _clip = std::move(other._clip);
    _volume = other._volume;
    _pitch = other._pitch;
    _loop = other._loop;
    _muted = other._muted;
    _started = std::exchange(other._started, false);
    _anchorClock = other._anchorClock;
    _anchorPosition = other._anchorPosition;
    return *this;
}

double AudioVoice::Now() const {
    return _backend ? _backend->Clock : 0.0;
}

double AudioVoice::Position() const {
    // Anchored at 1.0 s when the clock read 10, a voice at pitch 2 is at 1 + 3 * 2 = 7 s when it
    // reads 13. A clock behind the anchor counts as no time passed.
    return _anchorPosition + std::max(0.0, Now() - _anchorClock) * _pitch;
}

void AudioVoice::Rebase() {
    double position = Position();
    // Drops finished passes: 7 s into a looping 2 s clip becomes 1 s. Without this, turning the
    // loop off would end the voice at once, as 7 is past the duration.
    if (_loop && _clip) position = std::fmod(position, _clip->Duration());
    _anchorPosition = position;
    _anchorClock = Now();
}

bool AudioVoice::IsPlaying() const {
    if (!_started || !_clip) return false;
    return _loop || Position() < _clip->Duration();
}

void AudioVoice::SetClip(std::shared_ptr<AudioClip> clip) {
    // OpenAL refuses to change the buffer of a source that is playing.
    Stop();
    // Detach first: the old clip's buffer may be freed once nothing holds the clip.
    if (_backend && _backend->IsOpen() && _source) alSourcei(_source, AL_BUFFER, 0);
    _clip = std::move(clip);
}

void AudioVoice::SetVolume(float volume) {
    // A NaN would pass through clamp unchanged, since its comparisons are false.
    _volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    ApplyGain();
}

void AudioVoice::SetPitch(float pitch) {
    // Has to come before _pitch changes, or time already played would be counted at the new speed:
    // 4 s at pitch 1 would turn into 8 s at pitch 2.
    if (IsPlaying()) Rebase();
    _pitch = std::isnan(pitch) ? 1.0f : std::clamp(pitch, k_MinPitch, k_MaxPitch);
    if (_backend && _backend->IsOpen() && _source) alSourcef(_source, AL_PITCH, _pitch);
}

void AudioVoice::SetLoop(bool loop) {
    const bool playing = IsPlaying();
    // Rebase folds passes only while _loop still has its old value.
    if (playing) Rebase();
    // A pass that already ended on our clock may still be sounding; it must not start repeating.
    if (!playing && loop && _backend && _backend->IsOpen() && _source) alSourceStop(_source);
    _loop = loop;
    if (_backend && _backend->IsOpen() && _source) alSourcei(_source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void AudioVoice::SetMuted(bool muted) {
    _muted = muted;
    ApplyGain();
}

void AudioVoice::ApplyGain() {
    if (_backend && _backend->IsOpen() && _source) alSourcef(_source, AL_GAIN, _muted ? 0.0f : _volume);
}

void AudioVoice::Play() {
    if (!_clip || !_backend) return;
    // The timing is set before the hardware check so that a voice without a source also counts as
    // playing.
    _started = true;
    _anchorClock = Now();
    _anchorPosition = 0.0;
    if (!_backend->IsOpen() || !_source) return;
    const ALuint buffer = _backend->BufferFor(_clip);
    alSourceStop(_source);
    alSourcei(_source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcef(_source, AL_PITCH, _pitch);
    alSourcei(_source, AL_LOOPING, _loop ? AL_TRUE : AL_FALSE);
    ApplyGain();
    if (buffer) alSourcePlay(_source);
}

void AudioVoice::Stop() {
    _started = false;
    if (_backend && _backend->IsOpen() && _source) alSourceStop(_source);
}

}  // namespace engine
