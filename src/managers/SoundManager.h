// Plays sound effects by clip name, once per frame per name, and looping music; both can be muted and
// turned down.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/AudioSource.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "game/GameContext.h"

namespace skerry {

class SoundManager : public engine::Component {
public:
    // At most this many voices of one clip sound at once, so forty deaths in a second stay a few.
    static constexpr int k_VoicesPerClip = 2;
    // Each voice of a clip still sounding lowers the next one of that clip by this factor: a crowd
    // of hits grows a little louder, never many times.
    static constexpr float k_StackGain = 0.7f;
    // A varied effect's pitch moves by up to this share either side, from a fixed walk of steps.
    static constexpr float k_PitchSpread = 0.06f;
    static constexpr std::array<float, 7> k_PitchSteps{0.0f, 0.67f, -0.5f, 1.0f, -1.0f, 0.33f, -0.17f};
    // Stored volumes, in per cent (0 to 100); absent reads as full.
    static constexpr const char* k_MusicVolumeKey = "MUSIC_VOLUME";
    static constexpr const char* k_SfxVolumeKey = "SOUND_VOLUME";

    // The first sound manager created; later ones stay idle.
    static constexpr Published<SoundManager, &RunPart::Sound> s_Instance{};

    engine::Ref<engine::AudioSource> MusicSource;
    // Their number is the most effects that can sound at once.
    std::vector<engine::Ref<engine::AudioSource>> SfxSources;
    bool MusicMuted = false;
    bool SfxMuted = false;
    std::vector<std::shared_ptr<engine::AudioClip>> audioClips;
    std::vector<std::string> currentFrameClips;

    // Plays an effect once; a name already asked for in this frame, a muted manager, an unknown name,
    // k_VoicesPerClip voices of that clip still sounding or every source busy make it do nothing.
    // `vol` is scaled by the effects' volume and lowered for each voice of the clip still sounding.
    void Play(const std::string& clipName, float vol, float pitch);
    // Play with the pitch moved a little, a different step each time: a crowd of the same sound
    // (hits, deaths, coins) does not drone. The steps follow a counter, so a run replays alike.
    void PlayVaried(const std::string& clipName, float vol, float pitch);
    // Starts looping music unless the same music already plays or music is muted. `vol` is scaled by
    // the music's volume.
    void PlayMusic(const std::string& musicName, float vol);
    // Mutes or unmutes music (it keeps running, silent) and stores "MUSIC_ON".
    void MuteMusic(bool mute);
    // Mutes or unmutes effects, also those sounding now, and stores "SOUND_ON".
    void MuteSFX(bool mute);

    // The volumes, 0 to 1, as stored (a value out of range or unreadable reads as full, said once).
    float MusicVolume() const { return _musicVolume; }
    float SfxVolume() const { return _sfxVolume; }
    // Clamp to 0..1, apply at once (the music playing, effects from the next one) and store the
    // nearest per cent.
    void SetMusicVolume(float volume);
    void SetSfxVolume(float volume);

protected:
    void OnCreate() override;
    void OnLateFrame() override { currentFrameClips.clear(); }

private:
    std::shared_ptr<engine::AudioClip> FindClip(const std::string& name) const;
    float StoredVolume(const char* key) const;

    float _musicVolume = 1;
    float _sfxVolume = 1;
    // The volume the music was started at, before the music's volume scales it.
    float _musicBase = 1;
    unsigned _variedPlays = 0;
};

}  // namespace skerry
