// The two small buttons that switch music and sound effects on and off, and the game's music.
#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/GameContext.h"

namespace skerry {

// Starts the game's music when the game scene starts (the sound manager keeps it going across
// games), and lets the player mute either channel; the choice is stored by the sound manager.
class SoundToggles : public engine::Component {
public:
    static constexpr const char* k_MusicName = "Music";
    static constexpr float k_MusicVolume = 0.35f;

    // An off switch is a grey button, struck through in red; on, it is the plain blue one.
    static constexpr engine::Rgba k_OffColor{0.92f, 0.92f, 0.92f, 1};
    static constexpr engine::Rgba k_StrikeColor{0.86f, 0.16f, 0.12f, 1};

    engine::Ref<engine::Button> MusicButton;
    engine::Ref<engine::Image> MusicImage;
    engine::Ref<engine::SceneObject> MusicStrike;
    engine::Ref<engine::Button> SfxButton;
    engine::Ref<engine::Image> SfxImage;
    engine::Ref<engine::SceneObject> SfxStrike;

    static constexpr Published<SoundToggles, &GamePart::Toggles> s_Instance{};

    void ToggleMusic();
    void ToggleSfx();
    static bool MusicOn();
    static bool SfxOn();
    // Shows a switch's state on `image`, its caption and its `strike`: off greyed and struck through.
    static void ShowSwitch(bool on, engine::Image* image, engine::SceneObject* strike);
    // Builds the red stroke across a switch of `size` under `button`, hidden.
    static engine::SceneObject& BuildStrike(engine::SceneObject& button, engine::Vec2 size);
    // Shows both switches as the sound manager has them.
    void Refresh();

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
};

// Builds the two buttons in the top-right corner of `canvas`.
SoundToggles& BuildSoundToggles(engine::SceneObject& canvas);

}  // namespace skerry
