// The game-over panel's opening, closing and construction.
#include "ui/GameOverPanel.h"

#include "engine/Engine.h"
#include "engine/Settings.h"
#include "engine/input/Input.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiTweens.h"
#include "managers/GameManager.h"
#include "managers/SoundManager.h"
#include "ui/IslandCounter.h"
#include "ui/PauseMenu.h"
#include "util/Atlas.h"
#include "util/CustomColor.h"

#include <string>
#include <utility>

namespace skerry {

namespace {

constexpr float k_OpenSeconds = 0.3f;

void PlaySound(const char* name, float volume) {
    if (SoundManager* sound = SoundManager::s_Instance.Get()) sound->Play(name, volume, 1);
}

}  // namespace

void GameOverPanel::Open(bool win, const char* reason) {
    if (isOpen) return;
    isOpen = true;
    GetEngine().GetReport().LogEvent("panel", {{"win", win}});
    Object().SetActive(true);
    engine::TweenService& tweens = GetEngine().Tweens();

    // Unscaled, so the panel appears even when the game has been stopped with time scale 0.
    if (engine::CanvasGroup* group = CanvasGroup.Get()) {
        group->Alpha = 0;
        engine::TweenAlpha(tweens, *group, 1, k_OpenSeconds).SetUnscaled(true);
    }
    engine::SceneObject* button = HomeButton ? &HomeButton->Object() : nullptr;
    if (button) button->SetLocalScale({0, 0, 0});
    if (engine::SceneObject* top = Top.Get()) {
        top->SetLocalScale({0, 0, 0});
        tweens.Scale(*top, 1, k_OpenSeconds).SetUnscaled(true);
    }
    if (engine::UiRect* victory = Victory.Get()) victory->Object().SetActive(win);
    if (engine::UiRect* defeat = Defeat.Get()) defeat->Object().SetActive(!win);
    if (button) tweens.Scale(*button, 1, k_OpenSeconds).SetUnscaled(true);
    if (engine::Label* caption = HomeText.Get()) caption->Text = win ? "Continue" : "Retry";
    _win = win;
    if (engine::Label* line = CoinsClearText.Get())
        line->Text = Line(win, reason, GameManager::s_MapCount,
                          GetEngine().GetSettings().GetInt(GameManager::k_BestRunKey, 0));
    if (engine::Button* b = HomeButton.Get()) {
        // Lit as the keys' focus: Return or Space presses it.
        b->Selected = true;
        b->RemoveAllListeners();
        b->AddListener([this] { Close(); }, this);
    }
    PlaySound(win ? "victory" : "defeat", 0.2f);
}

std::string GameOverPanel::Line(bool win, const char* reason, int mapCount, int bestRun) {
    // The count moves on only when the button is pressed: the next island is one more than this.
    if (win) return "Island " + IslandCounter::Count(static_cast<long long>(mapCount) + 2) + " awaits";
    if (reason) return reason;
    if (bestRun <= 0) return "No island won yet";
    return "Best run: " + IslandCounter::Count(bestRun) + (bestRun == 1 ? " island won" : " islands won");
}

void GameOverPanel::OnFrame() {
    engine::Input* input = GetEngine().GetInput();
    engine::Button* button = HomeButton.Get();
    // A key that closed the menu in this frame, before or after this hook, is the menu's.
    const bool menu = PauseMenu::OpenMenu() != nullptr;
    const bool menuWasOpen = std::exchange(_menuWasOpen, menu);
    if (!isOpen || !input || !button || menu || menuWasOpen) return;
    for (const char* key : {"Return", "Keypad Enter", "Space"})
        if (input->KeyPressedThisFrame(engine::Input::KeyFromName(key))) {
            button->Click();
            return;
        }
}

void GameOverPanel::Close() {
    PlaySound("Button_Press", 1);
    // Only a shown result counts, and only once: a second press in the same frame finds it cleared.
    if (isOpen) GameManager::RecordResult(_win, GetEngine().GetSettings());
    isOpen = false;
    if (GameManager* gm = GameManager::s_Instance.Get()) gm->ExitGame();
}

namespace {

using engine::SceneObject;
using engine::Vec2;

engine::UiRect& Stretch(SceneObject& o) {
    auto& r = o.AddComponent<engine::UiRect>();
    r.AnchorMin = {0, 0};
    r.AnchorMax = {1, 1};
    r.SizeDelta = {0, 0};
    return r;
}

engine::Image& Picture(SceneObject& o, const char* sprite) {
    auto& image = o.AddComponent<engine::Image>();
    image.SetSprite(Atlas::GetSprite("UI", sprite));
    image.RaycastTarget = false;
    return image;
}

}  // namespace

GameOverPanel& BuildGameOverPanel(SceneObject& canvas) {
    SceneObject& root = canvas.CreateChild("GameOverPanel");
    // Inactive while it is put together, so no hook sees it half made.
    root.SetActive(false);
    Stretch(root);
    // The dimmer covers the screen and catches the pointer, so nothing of the game under the panel
    // can be touched once the game is over.
    auto& dimmer = root.AddComponent<engine::Image>();
    dimmer.Color = {0.04f, 0.05f, 0.12f, 0.7f};
    auto& group = root.AddComponent<engine::CanvasGroup>();
    auto& panel = root.AddComponent<GameOverPanel>();
    panel.CanvasGroup = &group;

    SceneObject& top = root.CreateChild("Top");
    engine::AddFixedRect(top, {0.5f, 0.5f}, GameOverPanel::k_PlateSize, {0, -20});
    panel.Top = &top;
    SceneObject& plate = top.CreateChild("Panel");
    Stretch(plate);
    Picture(plate, "panel");
    for (bool win : {true, false}) {
        SceneObject& heading = top.CreateChild(win ? "Victory" : "Defeat");
        engine::UiRect& rect = engine::AddFixedRect(heading, {0.5f, 0}, {500, 183}, {0, 8});
        Picture(heading, win ? "heading_victory" : "heading_defeat");
        (win ? panel.Victory : panel.Defeat) = &rect;
    }
    SceneObject& text = top.CreateChild("CoinsClearText");
    engine::AddFixedRect(text, {0.5f, 0.5f}, GameOverPanel::k_LineBox, {0, 2});
    auto& clear = text.AddComponent<engine::Label>();
    clear.Text = "A new map awaits";
    // Small enough for the longest line it shows, "Best run: 9999+ islands won", to fit the box.
    clear.FontSize = 23;
    clear.Color = {0.24f, 0.2f, 0.34f, 1};
    panel.CoinsClearText = &clear;

    SceneObject& button = root.CreateChild("HomeButton");
    engine::AddFixedRect(button, {0.5f, 0.5f}, {260, 95}, {0, 88});
    Picture(button, "button").RaycastTarget = true;
    panel.HomeButton = &button.AddComponent<engine::Button>();
    SceneObject& caption = button.CreateChild("HomeText");
    engine::AddFixedRect(caption, {0.5f, 0.5f}, {240, 70}, {0, -4});
    auto& label = caption.AddComponent<engine::Label>();
    label.FontSize = 40;
    label.Color = CustomColor::Ink;
    panel.HomeText = &label;
    return panel;
}

}  // namespace skerry
