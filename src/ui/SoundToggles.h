// The two small buttons that switch music and sound effects on and off, and the game's music.
#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

namespace skerry {

// Starts the game's music when the game scene starts (the sound manager keeps it going across
// games), and lets the player mute either channel; the choice is stored by the sound manager.
class SoundToggles : public engine::Component {
public:
    static constexpr const char* k_MusicName = "Music";
    static constexpr float k_MusicVolume = 0.35f;

    engine::Ref<engine::Button> MusicButton;
    engine::Ref<engine::Image> MusicImage;
    engine::Ref<engine::Button> SfxButton;
    engine::Ref<engine::Image> SfxImage;

    void ToggleMusic();
    void ToggleSfx();

protected:
    void OnFirstFrame() override;

private:
    void Refresh();
};

// Builds the two buttons in the top-right corner of `canvas`.
SoundToggles& BuildSoundToggles(engine::SceneObject& canvas);

}  // namespace skerry
