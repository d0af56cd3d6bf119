// Plays sound effects by clip name, once per frame per name, and looping music; both can be muted.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/AudioSource.h"
#include "engine/Component.h"
#include "engine/Ref.h"

namespace skerry {

class SoundManager : public engine::Component {
public:
    // The first sound manager created; later ones stay idle.
    static engine::Ref<SoundManager> s_Instance;

    engine::Ref<engine::AudioSource> MusicSource;
    // Their number is the most effects that can sound at once.
    std::vector<engine::Ref<engine::AudioSource>> SfxSources;
    bool MusicMuted = false;
    bool SfxMuted = false;
    std::vector<std::shared_ptr<engine::AudioClip>> audioClips;
    std::vector<std::string> currentFrameClips;

    // Plays an effect once; a name already asked for in this frame, a muted manager, an unknown name or
    // every source busy make it do nothing.
    void Play(const std::string& clipName, float vol, float pitch);
    // Starts looping music unless the same music already plays or music is muted.
    void PlayMusic(const std::string& musicName, float vol);
    // Mutes or unmutes music (it keeps running, silent) and stores "MUSIC_ON".
    void MuteMusic(bool mute);
    // Mutes or unmutes effects, also those sounding now, and stores "SOUND_ON".
    void MuteSFX(bool mute);

protected:
    void OnCreate() override;
    void OnLateFrame() override { currentFrameClips.clear(); }

private:
    std::shared_ptr<engine::AudioClip> FindClip(const std::string& name) const;
};

}  // namespace skerry
