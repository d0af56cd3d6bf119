// Fast-forward of fights.
#include "ui/SpeedButton.h"

#include <string>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRect.h"
#include "managers/GameManager.h"
#include "util/Atlas.h"
#include "util/PauseStatus.h"

namespace skerry {

// Holds the requested speed and hands it out through Speed(), which falls back to 1 when no button
// is published. OnFrame ties it to the game's waiting: it resets the speed, shows or hides the
// button and reads the key. Clicks and the key both go through Cycle, and every change through
// Set, which logs it and redraws the caption.
int SpeedButton::Speed() {
    SpeedButton* b = s_Instance.Get();
    return b ? b->_speed : 1;
}

void SpeedButton::OnCreate() {
    s_Instance = this;
    _key = engine::Input::KeyFromName(k_KeyName);
}

void SpeedButton::OnFirstFrame() {
    if (engine::Button* b = Button.Get()) b->AddListener([this] { Cycle(); }, this);
    Refresh();
}

bool SpeedButton::Usable() {
    GameManager* gm = GameManager::s_Instance.Get();
    return gm && gm->Waiting();
}

void SpeedButton::OnFrame() {
    bool usable = Usable();
    // Calls Set directly because Cycle refuses once the waiting is over. The test against 1 keeps
    // an event from being logged on every idle frame.
    if (!usable && _speed != 1) Set(1);
    // Hides only the child; this component sits on its parent, which stays active and can show the
    // button again.
    if (engine::SceneObject* o = ButtonObject.Get(); o && o->ActiveSelf() != usable) o->SetActive(usable);
    engine::Input* input = GetEngine().GetInput();
    // Behind the pause menu the game stands still, its speed with it.
    if (usable && input && !PauseStatus::IsPaused() && input->KeyPressedThisFrame(_key)) Cycle();
}

void SpeedButton::Cycle() {
    if (!Usable()) return;
    // With a maximum of 3: 1 % 3 + 1 = 2, 2 % 3 + 1 = 3, 3 % 3 + 1 = 1.
    Set(_speed % k_MaxSpeed + 1);
}

// Does no range check: callers must pass 1 to k_MaxSpeed.
void SpeedButton::Set(int speed) {
    _speed = speed;
    if (engine::Engine* e = Object().GetEngine()) e->GetReport().LogEvent("speed", {{"speed", speed}});
    Refresh();
}

void SpeedButton::Refresh() {
    if (engine::Label* l = Caption.Get()) l->Text = std::to_string(_speed) + "\u00D7";
}

SpeedButton& BuildSpeedButton(engine::SceneObject& canvas) {
    engine::SceneObject& root = canvas.CreateChild("SpeedButton");
    auto& speed = root.AddComponent<SpeedButton>();
    engine::SceneObject& o = root.CreateChild(SpeedButton::k_Name);
    // In the top-left corner, level with the purse and the sound switches: the row above the island
    // the camera closes in on for a fight.
    engine::AddFixedRect(o, {0, 0}, {120, 56}, {74, 48});
    auto& image = o.AddComponent<engine::Image>();
    image.SetSprite(Atlas::GetSprite("UI", "button_blue"));
    speed.Button = &o.AddComponent<engine::Button>();
    engine::SceneObject& text = o.CreateChild("Caption");
    engine::AddFixedRect(text, {0.5f, 0.5f}, {120, 50}, {0, -3});
    auto& label = text.AddComponent<engine::Label>();
    label.FontSize = 30;
    speed.Caption = &label;
    label.Text = "1\u00D7";
    speed.ButtonObject = &o;
    o.SetActive(false);
    return speed;
}

}  // namespace skerry
