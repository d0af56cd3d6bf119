// The volume slider's pointer, keys and construction.
#include "ui/VolumeSlider.h"

#include <algorithm>
#include <cmath>

#include "util/Atlas.h"

namespace skerry {

namespace {
constexpr engine::Rgba k_TrackColor{0.24f, 0.2f, 0.34f, 0.55f};
constexpr engine::Rgba k_TrackFocusColor{0.24f, 0.2f, 0.34f, 0.85f};
constexpr engine::Rgba k_FillColor{0.16f, 0.5f, 0.86f, 1};
constexpr float k_KnobWidth = 26;
}  // namespace

// Rounds to the nearest whole per cent, so 0.796 reads 80% where a plain cast would give 79%.
std::string VolumeSlider::PercentText(float value) {
    return std::to_string(static_cast<int>(std::lround(std::clamp(value, 0.0f, 1.0f) * 100))) + "%";
}

void VolumeSlider::SetValue(float value) {
    _value = std::clamp(value, 0.0f, 1.0f);
    // Each part is tested on its own, so a slider with some parts unset still keeps the value and
    // updates the rest.
    if (engine::Slider* bar = Bar.Get()) bar->SetValue(_value);
    engine::UiRect* track = Track.Get();
    if (engine::UiRect* knob = Knob.Get(); knob && track) {
        const float width = track->Size().x;
        // Track and knob are both placed from the row's centre, so the knob's x can be worked out
        // from the track's. With a track 290 wide centred at -42, value 0 puts the knob at -187
        // and value 1 at 103.
        knob->SetAnchoredPosition({track->AnchoredPosition().x - width / 2 + _value * width, 0});
    }
    if (engine::Label* text = ValueText.Get()) text->Text = PercentText(_value);
}

void VolumeSlider::Nudge(int steps) {
    // Whole steps, so the keyboard always lands on 0 %, 10 %, … after a drag left it between.
    const float stepped = std::round(_value / k_KeyStep + static_cast<float>(steps)) * k_KeyStep;
    // From 0.34 a step right gives round(3.4 + 1) = 4, so 0.4. At 1 it asks for 1.1, which
    // SetValue clamps back to 1, and OnChange is still called.
    Change(stepped);
}

void VolumeSlider::SetSelected(bool selected) {
    _selected = selected;
    if (engine::UiRect* knob = Knob.Get()) {
        const float scale = selected ? k_FocusScale : 1;
        knob->Object().SetLocalScale({scale, scale, scale});
    }
    if (engine::UiRect* track = Track.Get())
        if (auto* image = track->Object().GetComponent<engine::Image>())
            image->Color = selected ? k_TrackFocusColor : k_TrackColor;
}

void VolumeSlider::Follow(engine::Vec2 screen) {
    engine::UiRect* track = Track.Get();
    engine::Vec2 local;
    if (!track || !track->ScreenPointToLocal(screen, local)) return;
    const engine::LocalRect r = track->Rect();
    if (r.W <= 0) return;
    // With r.X = -145 and r.W = 290, a local x of 72.5 gives 0.75. A pointer past either end gives
    // a result outside 0..1, which SetValue clamps.
    Change((local.x - r.X) / r.W);
}

void VolumeSlider::Change(float value) {
    // The value is stored first, so OnChange gets the clamped number and a listener that reads
    // Value() sees the same one.
    SetValue(value);
    if (OnChange) OnChange(_value);
}

VolumeSlider& BuildVolumeSlider(engine::SceneObject& parent, const std::string& name, engine::Vec2 size,
                                engine::Vec2 position) {
    engine::SceneObject& row = parent.CreateChild(name);
    engine::AddFixedRect(row, {0.5f, 0.5f}, size, position);
    // Invisible, but it catches the pointer over the whole row, so a finger need not hit the thin bar.
    row.AddComponent<engine::Image>().Color = {1, 1, 1, 0};
    auto& slider = row.AddComponent<VolumeSlider>();

    constexpr float k_TextWidth = 84;
    // The track gives up half a knob's width at each end, so the knob stays inside the row. A row
    // 400 wide leaves 290; at 100 % the knob's right edge is at 116, just where the text's box
    // begins.
    const float trackWidth = size.x - k_TextWidth - k_KnobWidth;
    engine::SceneObject& track = row.CreateChild("Track");
    slider.Track = &engine::AddFixedRect(track, {0.5f, 0.5f}, {trackWidth, 12},
                                         {-(k_TextWidth + k_KnobWidth) / 2 + k_KnobWidth / 2, 0});
    auto& trackImage = track.AddComponent<engine::Image>();
    trackImage.Color = k_TrackColor;
    // The track, fill and knob images leave the pointer to the row's own image, on the object that
    // holds the VolumeSlider.
    trackImage.RaycastTarget = false;
    engine::SceneObject& fill = track.CreateChild("Fill");
    auto& fillRect = fill.AddComponent<engine::UiRect>();
    fillRect.AnchorMin = {0, 0};
    fillRect.AnchorMax = {1, 1};
    fillRect.SizeDelta = {0, 0};
    fillRect.SetAnchoredPosition({0, 0});
    auto& fillImage = fill.AddComponent<engine::Image>();
    fillImage.Color = k_FillColor;
    fillImage.RaycastTarget = false;
    auto& bar = track.AddComponent<engine::Slider>();
    bar.FillRect = &fillRect;
    slider.Bar = &bar;

    engine::SceneObject& knob = row.CreateChild("Knob");
    slider.Knob = &engine::AddFixedRect(knob, {0.5f, 0.5f}, {k_KnobWidth, 34}, {0, 0});
    auto& knobImage = knob.AddComponent<engine::Image>();
    knobImage.SetSprite(Atlas::GetSprite("UI", "button_blue"));
    knobImage.RaycastTarget = false;

    engine::SceneObject& text = row.CreateChild("Value");
    engine::AddFixedRect(text, {0.5f, 0.5f}, {k_TextWidth, size.y}, {size.x / 2 - k_TextWidth / 2, -2});
    auto& label = text.AddComponent<engine::Label>();
    label.FontSize = 24;
    // Against the row's end, clear of the knob at 100 %.
    label.Align = engine::TextAlign::MiddleRight;
    label.Color = {0.24f, 0.2f, 0.34f, 1};
    slider.ValueText = &label;
    // Must come after all four references are set: it moves the knob from its provisional 0, fills
    // the bar and writes the label.
    slider.SetValue(1);
    return slider;
}

}  // namespace skerry
