// Sound effects and music.
#include "managers/SoundManager.h"

#include <algorithm>

#include "engine/Engine.h"

namespace skerry {

engine::Ref<SoundManager> SoundManager::s_Instance;

void SoundManager::OnCreate() {
    if (s_Instance) return;
    s_Instance = this;
    engine::Engine& e = GetEngine();
    audioClips = e.Audio().Folder("Sounds").Clips();
    MusicMuted = e.GetSettings().GetInt("MUSIC_ON", 1) != 1;
    SfxMuted = e.GetSettings().GetInt("SOUND_ON", 1) != 1;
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
    currentFrameClips.push_back(clipName);
    auto clip = FindClip(clipName);
    if (!clip) return;
    for (auto& ref : SfxSources) {
        engine::AudioSource* source = ref.Get();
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

void SoundManager::PlayMusic(const std::string& musicName, float vol) {
    if (MusicMuted) return;
    engine::AudioSource* source = MusicSource.Get();
    if (!source) return;
    if (source->IsPlaying() && source->Clip() && source->Clip()->Name() == musicName) return;
    auto clip = FindClip(musicName);
    if (!clip) return;
    source->SetClip(clip);
    source->SetLoop(true);
    source->SetVolume(vol);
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
