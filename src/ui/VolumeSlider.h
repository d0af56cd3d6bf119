// A volume slider of the pause menu: dragged by the mouse or a finger, nudged by the keyboard.
#pragma once

#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/PointerHandler.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiRect.h"

namespace skerry {

// A value from 0 to 1 shown by the bar's fill, a knob and the per cent beside it. A press anywhere on
// the row sets the value under the pointer and a drag follows it, however far the pointer goes;
// Nudge is the keyboard's left and right. Every change the player makes calls OnChange.
class VolumeSlider : public engine::Component, public engine::PointerHandler {
public:
    // One press of left or right.
    static constexpr float k_KeyStep = 0.1f;
    static constexpr float k_FocusScale = 1.3f;

    // The bar's whole length: where 0 and 1 lie.
    engine::Ref<engine::UiRect> Track;
    engine::Ref<engine::Slider> Bar;
    engine::Ref<engine::UiRect> Knob;
    engine::Ref<engine::Label> ValueText;
    std::function<void(float)> OnChange;

    float Value() const { return _value; }
    // Shows `value` (clamped to 0..1) without calling OnChange.
    void SetValue(float value);
    // Moves the value by `steps` key steps, rounded to a whole step, and calls OnChange.
    void Nudge(int steps);
    // The keyboard's focus: the knob grows and the bar lightens.
    void SetSelected(bool selected);
    bool Selected() const { return _selected; }
    // "80%": the value as shown.
    static std::string PercentText(float value);

    void OnPointerDown(const engine::PointerEvent& e) override { Follow(e.Position); }
    void OnBeginDrag(const engine::PointerEvent& e) override { Follow(e.Position); }
    void OnDrag(const engine::PointerEvent& e) override { Follow(e.Position); }

private:
    void Follow(engine::Vec2 screen);
    void Change(float value);

    float _value = 1;
    bool _selected = false;
};

// Builds a slider row of `size` under `parent`, its centre at `position` from the parent's centre.
VolumeSlider& BuildVolumeSlider(engine::SceneObject& parent, const std::string& name, engine::Vec2 size,
                                engine::Vec2 position);

}  // namespace skerry
