// One sound that plays at a time: a clip with volume, pitch, looping and a mute switch.
#pragma once

#include <memory>

namespace engine {

class AudioBackend;
class AudioClip;
class AudioDevice;

class AudioVoice {
public:
    static constexpr float k_MinPitch = 0.0625f;
    static constexpr float k_MaxPitch = 8.0f;

    // A stopped voice with no clip, volume 1, pitch 1, no loop, not muted. If the device is silent or
    // out of OpenAL sources the voice still keeps time; it just makes no sound.
    explicit AudioVoice(AudioDevice& device);
    ~AudioVoice();
    AudioVoice(const AudioVoice&) = delete;
    AudioVoice& operator=(const AudioVoice&) = delete;
    // A moved-from voice has no clip and never plays.
    AudioVoice(AudioVoice&& other) noexcept;
    AudioVoice& operator=(AudioVoice&& other) noexcept;

    // Sets the clip to play next (nullptr for none). Stops the voice if it was playing.
    void SetClip(std::shared_ptr<AudioClip> clip);
    const std::shared_ptr<AudioClip>& Clip() const { return _clip; }

    // Loudness factor, clamped to [0, 1]. Takes effect at once, also while playing.
    void SetVolume(float volume);
    float Volume() const { return _volume; }
    // Playback speed factor (2 = an octave up, twice as fast), clamped to [k_MinPitch, k_MaxPitch].
    // Takes effect at once; a voice that is playing ends correspondingly sooner or later.
    void SetPitch(float pitch);
    float Pitch() const { return _pitch; }
    // Whether the clip repeats until Stop. Turning it off while playing lets the current pass finish.
    void SetLoop(bool loop);
    bool Loop() const { return _loop; }
    // Silences the voice without stopping it: it goes on playing (and keeps counting as playing), and
    // unmuting makes it heard again where it has got to.
    void SetMuted(bool muted);
    bool Muted() const { return _muted; }

    // Starts the clip from its beginning at the device's current clock, restarting it if it was
    // playing. Does nothing without a clip.
    void Play();
    // Stops at once; IsPlaying() is false afterwards.
    void Stop();
    // True from Play until Stop for a looping voice; for a non-looping one, until the device's clock
    // has passed the clip's duration divided by the pitch. Same answer with or without a sound card.
    bool IsPlaying() const;

private:
    double Now() const;
    // Seconds into the clip (counting every pass when looping) at the current clock.
    double Position() const;
    // Restarts the timing from the current clock and position, so a change applies from now on.
    void Rebase();
    void ApplyGain();

    std::shared_ptr<AudioBackend> _backend;
    unsigned _source = 0;
    std::shared_ptr<AudioClip> _clip;
    float _volume = 1.0f;
    float _pitch = 1.0f;
    bool _loop = false;
    bool _muted = false;
    bool _started = false;
    double _anchorClock = 0.0;
    double _anchorPosition = 0.0;
};

}  // namespace engine
