// The fight banner: a picture that scales in with a shake and a sound, holds, then streaks away.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"
#include "engine/Tween.h"
#include "engine/render/Material.h"
#include "engine/ui/Image.h"

namespace skerry {

class FightWidget : public engine::Component {
public:
    // Seconds the banner holds when a fight starts: a moment, long enough to read it.
    static constexpr float k_FightStartHold = 0.5f;

    // The banner picture; its object is the one that is posed and animated.
    engine::Ref<engine::Image> fightImage;
    // The banner's private copy of the image's material, made by Init.
    std::shared_ptr<engine::Material> fightImageMaterial;
    // The animation now playing, if any.
    engine::Ref<engine::Sequence> sequence;

    // Gives the image a private material and puts the banner in its hidden start pose (transparent
    // white, scale 0, anchored at (0, 0), turned 7° about z, "_Brightness" 0). Animate calls it on
    // first use; calling it again makes a fresh copy of the material.
    void Init();
    // Plays the banner once in game time: after 0.5 s it scales and fades in with a shake and the
    // "swoop" sound, holds for `wait` seconds, then brightens, flattens and fades over 0.3 s; then
    // `onComplete` (may be empty) runs and the banner's object is deactivated, 1.3 + `wait` s after
    // the call (a negative `wait` counts as 0). A call while one plays stops the old one where it
    // stands, without its callbacks. Each entrance (with its sound) is a "banner" event of the report.
    void Animate(float wait, std::function<void()> onComplete);

private:
    void ResetPose();

    // Init has run.
    bool _initialized = false;
};

// Makes the banner under `canvas` (an object with a Canvas): a full-screen holder with the banner
// picture a little above the middle of the screen, which lets the pointer through. Leaves its object
// inactive.
FightWidget& BuildFightWidget(engine::SceneObject& canvas);

}  // namespace skerry
