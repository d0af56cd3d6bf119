// Music and sound switches.
#include "ui/SoundToggles.h"

#include <algorithm>

#include "engine/SceneObject.h"
#include "engine/ui/UiRect.h"
#include "managers/SoundManager.h"
#include "util/Atlas.h"
#include "util/CustomColor.h"

namespace skerry {

// Each button flips a mute flag held by the sound manager, then both are redrawn from the
// manager's flags. BuildSoundToggles creates the objects and fills the component's references;
// OnFirstFrame needs them filled, as it hooks the clicks to them, asks for the music and draws the
// real state. No on/off state is kept here, so a mute changed elsewhere shows only after Refresh.
void SoundToggles::OnCreate() {
    s_Instance = this;
}

void SoundToggles::OnFirstFrame() {
    if (engine::Button* b = MusicButton.Get()) b->AddListener([this] { ToggleMusic(); }, this);
    if (engine::Button* b = SfxButton.Get()) b->AddListener([this] { ToggleSfx(); }, this);
    if (SoundManager* sm = SoundManager::s_Instance.Get()) sm->PlayMusic(k_MusicName, k_MusicVolume);
    Refresh();
}

void SoundToggles::ToggleMusic() {
    SoundManager* sm = SoundManager::s_Instance.Get();
    if (!sm) return;
    // The test below reads the flag again, so it relies on this call having updated it.
    sm->MuteMusic(!sm->MusicMuted);
    // Music that was never started (muted from the first run) starts now.
    if (!sm->MusicMuted) sm->PlayMusic(k_MusicName, k_MusicVolume);
    Refresh();
}

void SoundToggles::ToggleSfx() {
    SoundManager* sm = SoundManager::s_Instance.Get();
    if (!sm) return;
    sm->MuteSFX(!sm->SfxMuted);
    // Comes after the flip, so the press is heard only when effects have just been switched on.
    if (!sm->SfxMuted) sm->Play("Button_Press", 1, 1);
    Refresh();
}

bool SoundToggles::MusicOn() {
    SoundManager* sm = SoundManager::s_Instance.Get();
    // Without a sound manager the music counts as off.
    return sm && !sm->MusicMuted;
}

bool SoundToggles::SfxOn() {
    SoundManager* sm = SoundManager::s_Instance.Get();
    return sm && !sm->SfxMuted;
}

void SoundToggles::ShowSwitch(bool on, engine::Image* image, engine::SceneObject* strike) {
    if (image) {
        image->SetSprite(Atlas::GetSprite("UI", on ? "button_blue" : "button_grey"));
        image->Color = on ? engine::Rgba::White() : k_OffColor;
        for (engine::Label* l : image->Object().GetComponentsInChildren<engine::Label>())
            l->Color = on ? engine::Rgba::White() : engine::Rgba{0.93f, 0.93f, 0.95f, 1};
    }
    // The strike belongs on screen exactly when the switch is off, so equal values mean it is
    // wrong: on with an active strike is true == true, and it gets hidden.
    if (strike && strike->ActiveSelf() == on) strike->SetActive(!on);
}

engine::SceneObject& SoundToggles::BuildStrike(engine::SceneObject& button, engine::Vec2 size) {
    engine::SceneObject& strike = button.CreateChild("Off");
    // Corner to corner of the caption's square, whatever the button's width.
    float side = std::min(size.x, size.y) * 0.78f;
    // For a 64 × 56 button the side is 56 × 0.78 = 43.68 and the stroke about 61.6 long, the
    // square's diagonal.
    engine::AddFixedRect(strike, {0.5f, 0.5f}, {4, side * 1.41f}, {0, -2});
    strike.SetLocalRotation(engine::Quat::Euler({0, 0, 45}));
    auto& line = strike.AddComponent<engine::Image>();
    line.Color = k_StrikeColor;
    // Lets clicks on the stroke reach the button.
    line.RaycastTarget = false;
    strike.SetActive(false);
    return strike;
}

void SoundToggles::Refresh() {
    ShowSwitch(MusicOn(), MusicImage.Get(), MusicStrike.Get());
    ShowSwitch(SfxOn(), SfxImage.Get(), SfxStrike.Get());
}

SoundToggles& BuildSoundToggles(engine::SceneObject& canvas) {
    engine::SceneObject& root = canvas.CreateChild("SoundToggles");
    auto& toggles = root.AddComponent<SoundToggles>();
    auto button = [&root](const char* name, const char* caption, float x, engine::Ref<engine::Button>& b,
                          engine::Ref<engine::Image>& img, engine::Ref<engine::SceneObject>& strike) {
        engine::SceneObject& o = root.CreateChild(name);
        // Offsets of -110 and -40 from the right edge leave a gap of 6 between the 64-wide
        // buttons.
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
        strike = &SoundToggles::BuildStrike(o, {64, 56});
    };
    button("Music", "\u266A", -110, toggles.MusicButton, toggles.MusicImage, toggles.MusicStrike);
    button("Sound", "FX", -40, toggles.SfxButton, toggles.SfxImage, toggles.SfxStrike);
    return toggles;
}

}  // namespace skerry
