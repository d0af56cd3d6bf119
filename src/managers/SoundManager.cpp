// Sound effects and music.
#include "managers/SoundManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Engine.h"
#include "engine/Settings.h"

namespace skerry {

// Turns a sound's name into a clip and plays it on one of the sources it was given. Creation reads
// the clips, mute flags and volumes, so Play and PlayMusic need it to have run. An effect passes
// the mute flag, the once-a-frame list, the clip lookup and the voice limit before it takes an
// idle source. Music has a single source, whose volume is its starting volume times the player's
// setting.
void SoundManager::OnCreate() {
    if (s_Instance) return;
    s_Instance = this;
    engine::Engine& e = GetEngine();
    audioClips = e.Audio().Folder("Sounds").Clips();
    MusicMuted = e.GetSettings().GetInt("MUSIC_ON", 1) != 1;
    SfxMuted = e.GetSettings().GetInt("SOUND_ON", 1) != 1;
    _musicVolume = StoredVolume(k_MusicVolumeKey);
    _sfxVolume = StoredVolume(k_SfxVolumeKey);
}

float SoundManager::StoredVolume(const char* key) const {
    engine::Engine& e = GetEngine();
    const engine::Settings& settings = e.GetSettings();
    constexpr int k_Full = 100;
    const int stored = settings.GetInt(key, k_Full);
    // Both ends count as valid: 0 gives silence, 35 gives 0.35 and 100 gives 1. A stored 250 is
    // reported and read as 1.
    if (stored >= 0 && stored <= k_Full) return static_cast<float>(stored) / k_Full;
    // Kept as it is in the file until the player moves that slider: nothing they had is lost.
    const std::string file = settings.IsInMemory() || settings.FilePath().empty()
                                 ? std::string("settings")
                                 : settings.FilePath().string();
    const std::string reason = std::string("field \"") + key + "\" is " + std::to_string(stored) +
                               ", outside 0 to 100; playing at full volume";
    std::fprintf(stderr, "skerry: %s: %s\n", file.c_str(), reason.c_str());
    e.GetReport().LogEvent("settings", {{"file", file}, {"reason", reason}});
    return 1;
}

void SoundManager::SetMusicVolume(float volume) {
    _musicVolume = std::clamp(volume, 0.0f, 1.0f);
    if (engine::AudioSource* source = MusicSource.Get()) source->SetVolume(_musicBase * _musicVolume);
    // Only the stored value is rounded: 0.456 stays in use for this run but is written as 46.
    GetEngine().GetSettings().SetInt(k_MusicVolumeKey, static_cast<int>(std::lround(_musicVolume * 100)));
}

void SoundManager::SetSfxVolume(float volume) {
    _sfxVolume = std::clamp(volume, 0.0f, 1.0f);
    GetEngine().GetSettings().SetInt(k_SfxVolumeKey, static_cast<int>(std::lround(_sfxVolume * 100)));
}

std::shared_ptr<engine::AudioClip> SoundManager::FindClip(const std::string& name) const {
    for (const auto& clip : audioClips)
        if (clip && clip->Name() == name) return clip;
    // Said once, by name; the game goes on without that sound. A file that is there was refused when
    // the sounds were read, and said so then.
    engine::Assets& assets = GetEngine().GetAssets();
    std::string why;
    if (!assets.Resolve("Sounds/" + name, {".wav", ".ogg"}, why).empty()) return nullptr;
    const std::string notFound = ": file not found";
    // Only a plain "not found" is reworded; other reasons pass unchanged. The size test comes
    // first because the subtraction would wrap on a shorter text.
    if (why.size() >= notFound.size() &&
        why.compare(why.size() - notFound.size(), notFound.size(), notFound) == 0)
        why = (assets.Root() / "Sounds" / name).string() + ": missing (no .wav or .ogg file of that name)";
    assets.ReportProblem(why + "; it stays silent");
    return nullptr;
}

void SoundManager::Play(const std::string& clipName, float vol, float pitch) {
    if (SfxMuted) return;
    if (std::find(currentFrameClips.begin(), currentFrameClips.end(), clipName) != currentFrameClips.end())
        return;
    // Noted before the lookup and the voice limit, so a name that fails either is not tried again
    // until OnLateFrame clears the list.
    currentFrameClips.push_back(clipName);
    auto clip = FindClip(clipName);
    if (!clip) return;
    int sounding = 0;
    for (auto& ref : SfxSources)
        if (engine::AudioSource* source = ref.Get(); source && source->IsPlaying() && source->Clip() == clip)
            ++sounding;
    if (sounding >= k_VoicesPerClip) return;
    // With vol 0.5 and the effects' volume at 0.8, the first voice plays at 0.4 and a second, over
    // one still sounding, at 0.28.
    vol *= _sfxVolume * std::pow(k_StackGain, static_cast<float>(sounding));
    for (auto& ref : SfxSources) {
        engine::AudioSource* source = ref.Get();
        // A sounding effect is never cut off: with no idle source the loop ends and the new one is
        // dropped.
        if (!source || source->IsPlaying()) continue;
        source->SetClip(clip);
        source->SetPitch(pitch);
        source->SetVolume(vol);
        source->SetMute(SfxMuted);
        source->Play();
        GetEngine().GetReport().LogEvent("sound", {{"name", clipName}, {"volume", vol}, {"pitch", pitch}});
        return;
    }
}

void SoundManager::PlayVaried(const std::string& clipName, float vol, float pitch) {
    // The counter moves even when Play then drops the sound. The second call has step 0.67, so a
    // pitch of 1 becomes about 1.04.
    const float step = k_PitchSteps[_variedPlays++ % k_PitchSteps.size()];
    Play(clipName, vol, pitch * (1 + k_PitchSpread * step));
}

void SoundManager::PlayMusic(const std::string& musicName, float vol) {
    if (MusicMuted) return;
    engine::AudioSource* source = MusicSource.Get();
    if (!source) return;
    // The same track keeps its place, and the new `vol` is ignored.
    if (source->IsPlaying() && source->Clip() && source->Clip()->Name() == musicName) return;
    auto clip = FindClip(musicName);
    if (!clip) return;
    source->SetClip(clip);
    source->SetLoop(true);
    // Kept unscaled so SetMusicVolume can work from it: a track started at 0.6 plays at 0.3 with
    // the setting at 0.5, and returns to 0.6 at full.
    _musicBase = vol;
    source->SetVolume(vol * _musicVolume);
    source->SetMute(MusicMuted);
    source->Play();
    GetEngine().GetReport().LogEvent("music", {{"name", musicName}});
}

void SoundManager::MuteMusic(bool mute) {
    MusicMuted = mute;
    if (engine::AudioSource* source = MusicSource.Get()) source->SetMute(mute);
    GetEngine().GetSettings().SetInt("MUSIC_ON", mute ? 0 : 1);
}

void SoundManager::MuteSFX(bool mute) {
    SfxMuted = mute;
    for (auto& ref : SfxSources)
        if (engine::AudioSource* source = ref.Get()) source->SetMute(mute);
    GetEngine().GetSettings().SetInt("SOUND_ON", mute ? 0 : 1);
}

}  // namespace skerry
