// Music and sound switches.
#include "ui/SoundToggles.h"

#include "engine/SceneObject.h"
#include "engine/ui/UiRect.h"
#include "managers/SoundManager.h"
#include "util/Atlas.h"
#include "util/CustomColor.h"

namespace skerry {

void SoundToggles::OnFirstFrame() {
    if (engine::Button* b = MusicButton.Get()) b->AddListener([this] { ToggleMusic(); }, this);
    if (engine::Button* b = SfxButton.Get()) b->AddListener([this] { ToggleSfx(); }, this);
    if (SoundManager* sm = SoundManager::s_Instance.Get()) sm->PlayMusic(k_MusicName, k_MusicVolume);
    Refresh();
}

void SoundToggles::ToggleMusic() {
    SoundManager* sm = SoundManager::s_Instance.Get();
    if (!sm) return;
    sm->MuteMusic(!sm->MusicMuted);
    // Music that was never started (muted from the first run) starts now.
    if (!sm->MusicMuted) sm->PlayMusic(k_MusicName, k_MusicVolume);
    Refresh();
}

void SoundToggles::ToggleSfx() {
    SoundManager* sm = SoundManager::s_Instance.Get();
    if (!sm) return;
    sm->MuteSFX(!sm->SfxMuted);
    if (!sm->SfxMuted) sm->Play("Button_Press", 1, 1);
    Refresh();
}

void SoundToggles::Refresh() {
    SoundManager* sm = SoundManager::s_Instance.Get();
    bool musicOn = sm && !sm->MusicMuted;
    bool sfxOn = sm && !sm->SfxMuted;
    if (engine::Image* i = MusicImage.Get())
        i->Color = musicOn ? engine::Rgba::White() : CustomColor::Disabled;
    if (engine::Image* i = SfxImage.Get()) i->Color = sfxOn ? engine::Rgba::White() : CustomColor::Disabled;
}

SoundToggles& BuildSoundToggles(engine::SceneObject& canvas) {
    engine::SceneObject& root = canvas.CreateChild("SoundToggles");
    auto& toggles = root.AddComponent<SoundToggles>();
    auto button = [&root](const char* name, const char* caption, float x, engine::Ref<engine::Button>& b,
                          engine::Ref<engine::Image>& img) {
        engine::SceneObject& o = root.CreateChild(name);
        engine::AddFixedRect(o, {1, 0}, {64, 56}, {x, 48});
        auto& image = o.AddComponent<engine::Image>();
        image.SetSprite(Atlas::GetSprite("UI", "button_blue"));
        img = &image;
        b = &o.AddComponent<engine::Button>();
        engine::SceneObject& text = o.CreateChild("Caption");
        engine::AddFixedRect(text, {0.5f, 0.5f}, {64, 50}, {0, -3});
        auto& label = text.AddComponent<engine::Label>();
        label.Text = caption;
        label.FontSize = 24;
    };
    button("Music", "\u266A", -110, toggles.MusicButton, toggles.MusicImage);
    button("Sound", "FX", -40, toggles.SfxButton, toggles.SfxImage);
    return toggles;
}

}  // namespace skerry
