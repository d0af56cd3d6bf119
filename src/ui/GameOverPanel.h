// The game-over panel: shows victory or defeat, and its button (or Return or Space) starts a new game.
#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiRect.h"
#include "game/GameContext.h"

namespace skerry {

class GameOverPanel : public engine::Component {
public:
    // Fades the whole panel in.
    engine::Ref<engine::CanvasGroup> CanvasGroup;
    // Shown for a victory, hidden for a defeat.
    engine::Ref<engine::UiRect> Victory;
    // Shown for a defeat, hidden for a victory.
    engine::Ref<engine::UiRect> Defeat;
    // The part of the panel that scales in when it opens.
    engine::Ref<engine::SceneObject> Top;
    // The line under the heading: the next island after a victory, the best run after a defeat.
    engine::Ref<engine::Label> CoinsClearText;
    // The button's caption.
    engine::Ref<engine::Label> HomeText;
    engine::Ref<engine::Button> HomeButton;

    // The plate's size, and how far its dashed inner frame lies inside each edge (the frame of the
    // plate's art, 36 of its 512 x 448 pixels, at this size). Every line is kept inside the frame.
    static constexpr engine::Vec2 k_PlateSize{460, 360};
    static constexpr engine::Vec2 k_FrameInset{36.0f * 460 / 512, 36.0f * 360 / 448};
    // The box of the line under the heading: inside the frame with room to spare on either side.
    static constexpr engine::Vec2 k_LineBox{376, 60};

    // The line under the heading: the island a victory leads to ("Island 3 awaits", `mapCount` maps
    // won in a row), or a defeat's `reason`, or the stored `bestRun`.
    static std::string Line(bool win, const char* reason, int mapCount, int bestRun);

    // True from Open until Close; false at application start. It lives across scene loads, so a test
    // that opens a panel must clear it afterwards.
    static constexpr RunValue<&RunPart::GameOverPanelOpen> isOpen{};

    // Shows the panel for a victory (`win`) or a defeat: activates it, fades and scales it in over
    // 0.3 s in real time (so it plays at time scale 0), captions the button "Continue" or "Retry",
    // wires the button to Close and plays "victory" or "defeat" at volume 0.2. Does nothing while
    // isOpen is set, so the first result of a game stays on screen. A defeat with a `reason` says it
    // under the heading instead of the best run.
    void Open(bool win, const char* reason = nullptr);
    // Plays "Button_Press", clears isOpen, counts the result into the run (GameManager::RecordResult:
    // "Continue" goes on to the next map, "Retry" back to the first) and ends the game through the
    // game controller, which reloads the game scene (this panel goes with it at the end of the frame).
    void Close();

protected:
    // While open, Return, Enter or Space presses the button (unless the pause menu is over it).
    void OnFrame() override;

private:
    bool _win = false;
    bool _menuWasOpen = false;  // the pause menu was open in the last frame
};

// Makes the panel under `canvas` (an object with a Canvas): a full-screen dimmer that holds the panel
// picture, both headings and the caption text (the scaled-in Top), and the button with its label.
// Wires every field and leaves the panel's object inactive. Build it after the canvas's other
// elements, since later siblings draw on top.
GameOverPanel& BuildGameOverPanel(engine::SceneObject& canvas);

}  // namespace skerry
