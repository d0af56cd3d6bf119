// Audio sources on the engine's device.
#include "engine/AudioSource.h"

#include "engine/Engine.h"

namespace engine {

// Keeps the clip and settings in the component and creates the voice only when Play first needs
// it, since the device is reached through the object's engine. Setters store the value and pass it
// on if a voice exists.
AudioSource::AudioSource() = default;
AudioSource::~AudioSource() = default;

AudioVoice* AudioSource::Voice() {
    if (!_voice) {
        Engine* e = Object().GetEngine();
        if (!e) return nullptr;
        _voice = std::make_unique<AudioVoice>(e->Audio().Device());
        // Settings made before the voice existed reached only the fields, so they are handed over
        // here.
        _voice->SetVolume(_volume);
        _voice->SetPitch(_pitch);
        _voice->SetMuted(_mute);
        _voice->SetLoop(_loop);
        _voice->SetClip(_clip);
    }
    return _voice.get();
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    _clip = std::move(clip);
    if (_voice) _voice->SetClip(_clip);
}
void AudioSource::SetVolume(float v) {
    _volume = v;
    if (_voice) _voice->SetVolume(v);
}
void AudioSource::SetPitch(float p) {
    _pitch = p;
    if (_voice) _voice->SetPitch(p);
}
void AudioSource::SetMute(bool m) {
    _mute = m;
    if (_voice) _voice->SetMuted(m);
}
void AudioSource::SetLoop(bool l) {
    _loop = l;
    if (_voice) _voice->SetLoop(l);
}

void AudioSource::Play() {
    // A refused Play is not remembered: enabling the source or setting a clip later starts
    // nothing.
    if (!IsActiveAndEnabled() || !_clip) return;
    if (AudioVoice* v = Voice()) v->Play();
}

void AudioSource::Stop() {
    if (_voice) _voice->Stop();
}

bool AudioSource::IsPlaying() const {
    return _voice && _voice->IsPlaying();
}

}  // namespace engine
