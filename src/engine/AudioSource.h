// A component that plays one clip at a time: music or sound effects.
#pragma once

#include <memory>

#include "engine/Component.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioVoice.h"

namespace engine {

// Settings may be changed at any time; Play starts the current clip from its beginning. Mute keeps the
// clip running silently. IsPlaying follows the engine's clock (see AudioDevice), so it is the same with
// or without a sound card.
class AudioSource : public Component {
public:
    AudioSource();
    ~AudioSource() override;

    void SetClip(std::shared_ptr<AudioClip> clip);
    const std::shared_ptr<AudioClip>& Clip() const { return _clip; }
    float Volume() const { return _volume; }
    void SetVolume(float v);
    float Pitch() const { return _pitch; }
    void SetPitch(float p);
    bool Mute() const { return _mute; }
    void SetMute(bool m);
    bool Loop() const { return _loop; }
    void SetLoop(bool l);
    void Play();
    void Stop();
    bool IsPlaying() const;

protected:
    void OnDisable() override { Stop(); }

private:
    AudioVoice* Voice();

    std::unique_ptr<AudioVoice> _voice;
    std::shared_ptr<AudioClip> _clip;
    float _volume = 1;
    float _pitch = 1;
    bool _mute = false;
    bool _loop = false;
};

}  // namespace engine
