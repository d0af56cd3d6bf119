// The pause menu: Escape (or the window losing the player) stops the game and offers Resume, Restart,
// fullscreen, the music and effects switches with their volume sliders and Quit; and the window's
// fullscreen keys.
#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/GameContext.h"
#include "ui/VolumeSlider.h"
#include "util/CustomColor.h"

namespace skerry {

// Lives on an object that stays active; the menu itself (Panel) shows only while open. Opening pauses
// the game through PauseStatus (time scale 0) and holds the engine's clock of delayed calls, so nothing
// of the game moves or fires behind the menu; application time and frames go on, so the menu works.
//
// Keys, each frame: Escape opens and resumes; the window losing focus or being minimised or hidden
// opens it; while open, Tab or Down moves the focus to the next button, Shift+Tab or Up to the one
// before (starting on Resume), Return or Space presses it, Left and Right move a focused slider; a
// mouse moved onto a button or slider moves the focus there. F11 and Alt+Return switch fullscreen at
// any time. Every button is also a click or a tap.
class PauseMenu : public engine::Component {
public:
    // The menu's name in the report's "menu" field and "menu" events.
    static constexpr const char* k_Name = "Pause";
    static constexpr float k_FadeSeconds = 0.15f;
    static constexpr float k_FocusScale = 1.08f;
    // The focused button's ring (a child of each button, shown only on the focused one) and its ink.
    static constexpr const char* k_FocusRingName = "FocusRing";
    static constexpr engine::Rgba k_FocusRingColor = CustomColor::Ink;
    // The picture of every button but Resume (the game's green one).
    static constexpr const char* k_ButtonSprite = "button_sky";

    static constexpr Published<PauseMenu, &GamePart::Pause> s_Instance{};

    // Dimmer, plate and buttons: active only while the menu is open.
    engine::Ref<engine::SceneObject> Panel;
    engine::Ref<engine::CanvasGroup> CanvasGroup;
    engine::Ref<engine::Button> ResumeButton;
    engine::Ref<engine::Button> RestartButton;
    engine::Ref<engine::Button> FullscreenButton;
    engine::Ref<engine::Label> FullscreenText;
    engine::Ref<engine::Button> MusicButton;
    engine::Ref<engine::Label> MusicText;
    engine::Ref<engine::Button> SfxButton;
    engine::Ref<engine::Label> SfxText;
    engine::Ref<engine::Button> QuitButton;
    engine::Ref<VolumeSlider> MusicSlider;
    engine::Ref<VolumeSlider> SfxSlider;

    // The open menu's name, or null when none is open.
    static const char* OpenMenu();
    bool IsOpen() const { return _open; }

    // Pauses and shows the menu with the focus on Resume. Does nothing while open.
    void Open();
    // Hides the menu and lets the game go on. Does nothing while closed.
    void Resume();
    // Starts a new game as the game-over panel's button does.
    void Restart();
    // Asks the program to end.
    void Quit();
    // Switches between fullscreen and the window (see engine::Screen).
    void ToggleFullscreen();
    // The buttons in keyboard order.
    std::vector<engine::Button*> Buttons() const;
    // What the keyboard's focus moves over, in its order: each a button or a slider.
    struct Item {
        engine::Button* Button = nullptr;
        VolumeSlider* Slider = nullptr;
        engine::Component* Handler() const {
            return Button ? static_cast<engine::Component*>(Button) : static_cast<engine::Component*>(Slider);
        }
    };
    std::vector<Item> Items() const;
    // The keyboard's focus: an index into Items().
    int Focus() const { return _focus; }

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDestroy() override;

private:
    void MoveFocus(int by);
    void Refresh();
    void Log(bool open);
    // The reward icons fly over every other interface; behind the menu they would stand still over it.
    static void ShowRewards(bool show);

    bool _open = false;
    int _focus = 0;
    engine::Vec2 _openPointer;  // where the pointer was when the menu opened
    bool _pointerMoved = false;
};

// Builds the menu under `canvas` (an object with a Canvas), closed. Build it after the rest of the
// interface, so it draws over everything.
PauseMenu& BuildPauseMenu(engine::SceneObject& canvas);

}  // namespace skerry
