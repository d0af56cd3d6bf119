// The pause menu's keys, buttons and construction.
#include "ui/PauseMenu.h"

#include "engine/Engine.h"
#include "engine/render/Screen.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiTweens.h"
#include "managers/GameManager.h"
#include "ui/SoundToggles.h"
#include "util/Atlas.h"
#include "util/PauseStatus.h"

namespace skerry {

engine::Ref<PauseMenu> PauseMenu::s_Instance;

namespace {

engine::Input::Key Key(const char* name) {
    return engine::Input::KeyFromName(name);
}

}  // namespace

const char* PauseMenu::OpenMenu() {
    PauseMenu* m = s_Instance.Get();
    return m && m->_open ? k_Name : nullptr;
}

void PauseMenu::OnCreate() {
    s_Instance = this;
}

void PauseMenu::OnFirstFrame() {
    auto wire = [this](engine::Ref<engine::Button>& b, std::function<void()> fn) {
        if (engine::Button* button = b.Get()) button->AddListener(std::move(fn), this);
    };
    wire(ResumeButton, [this] { Resume(); });
    wire(RestartButton, [this] { Restart(); });
    wire(FullscreenButton, [this] {
        ToggleFullscreen();
        Refresh();
    });
    wire(MusicButton, [this] {
        if (SoundToggles* t = SoundToggles::s_Instance.Get()) t->ToggleMusic();
        Refresh();
    });
    wire(SfxButton, [this] {
        if (SoundToggles* t = SoundToggles::s_Instance.Get()) t->ToggleSfx();
        Refresh();
    });
    wire(QuitButton, [this] { Quit(); });
}

void PauseMenu::OnFrame() {
    using engine::Input;
    Input* input = Input::Current();
    if (!input) return;
    if (input->KeyPressedThisFrame(Key("F11")) || input->KeyPressedThisFrame(Key("Return"), Input::Alt)) {
        ToggleFullscreen();
        Refresh();
    }
    if (input->KeyPressedThisFrame(Key("Escape"))) {
        if (_open)
            Resume();
        else
            Open();
        return;
    }
    if (input->WindowLeftThisFrame() && !_open) {
        Open();
        return;
    }
    if (!_open) return;
    // The mouse and the keyboard share one focus: the button the mouse moves onto is the one Return
    // presses. A mouse resting where the menu opened does not take it, so Space still resumes.
    std::vector<engine::Button*> buttons = Buttons();
    engine::Vec2 pointer = input->PointerPosition();
    _pointerMoved = _pointerMoved || pointer.x != _openPointer.x || pointer.y != _openPointer.y;
    for (size_t i = 0; i < buttons.size() && _pointerMoved; ++i)
        if (input->HoveredHandler() == buttons[i] && _focus != static_cast<int>(i)) {
            _focus = static_cast<int>(i);
            Refresh();
        }
    if (input->KeyPressedThisFrame(Key("Tab"), Input::Shift) || input->KeyPressedThisFrame(Key("Up")))
        MoveFocus(-1);
    else if (input->KeyPressedThisFrame(Key("Tab")) || input->KeyPressedThisFrame(Key("Down")))
        MoveFocus(1);
    if (input->KeyPressedThisFrame(Key("Return")) || input->KeyPressedThisFrame(Key("Keypad Enter")) ||
        input->KeyPressedThisFrame(Key("Space"))) {
        if (_focus < static_cast<int>(buttons.size())) buttons[static_cast<size_t>(_focus)]->Click();
    }
}

void PauseMenu::OnDestroy() {
    // A new game (Restart) unpauses; the held clock is ours to give back.
    if (_open) GetEngine().GetTime().SetHeld(false);
}

std::vector<engine::Button*> PauseMenu::Buttons() const {
    std::vector<engine::Button*> out;
    for (const auto* b :
         {&ResumeButton, &RestartButton, &FullscreenButton, &MusicButton, &SfxButton, &QuitButton})
        if (engine::Button* button = b->Get(); button && button->Object().ActiveSelf()) out.push_back(button);
    return out;
}

void PauseMenu::MoveFocus(int by) {
    int n = static_cast<int>(Buttons().size());
    if (n == 0) return;
    _focus = ((_focus + by) % n + n) % n;
    Refresh();
}

void PauseMenu::Open() {
    if (_open) return;
    _open = true;
    _focus = 0;
    _pointerMoved = false;
    if (engine::Input* input = engine::Input::Current()) _openPointer = input->PointerPosition();
    engine::Engine& e = GetEngine();
    PauseStatus::Pause();
    // Delayed calls count real seconds; without the hold a fight would start behind the menu.
    e.GetTime().SetHeld(true);
    if (engine::SceneObject* panel = Panel.Get()) panel->SetActive(true);
    if (engine::CanvasGroup* group = CanvasGroup.Get()) {
        group->Alpha = 0;
        engine::TweenAlpha(e.Tweens(), *group, 1, k_FadeSeconds).SetUnscaled(true);
    }
    Refresh();
    Log(true);
}

void PauseMenu::Resume() {
    if (!_open) return;
    _open = false;
    if (engine::SceneObject* panel = Panel.Get()) panel->SetActive(false);
    GetEngine().GetTime().SetHeld(false);
    PauseStatus::UnPause();
    Log(false);
}

void PauseMenu::Restart() {
    GameManager* gm = GameManager::s_Instance.Get();
    if (!gm) {
        Resume();
        return;
    }
    if (_open) {
        _open = false;
        GetEngine().GetTime().SetHeld(false);
        Log(false);
    }
    // The game-over panel's road: the controller unpauses and loads the game scene again.
    GameOverPanel::isOpen = false;
    gm->ExitGame();
}

void PauseMenu::Quit() {
    GetEngine().RequestQuit();
}

void PauseMenu::ToggleFullscreen() {
    engine::Screen::SetFullscreen(!engine::Screen::Fullscreen());
    GetEngine().GetReport().LogEvent("fullscreen", {{"fullscreen", engine::Screen::Fullscreen()}});
}

void PauseMenu::Refresh() {
    if (engine::Label* l = FullscreenText.Get())
        l->Text = engine::Screen::Fullscreen() ? "Window" : "Fullscreen";
    bool music = SoundToggles::MusicOn();
    bool sfx = SoundToggles::SfxOn();
    if (engine::Label* l = MusicText.Get()) l->Text = music ? "Music: on" : "Music: off";
    if (engine::Label* l = SfxText.Get()) l->Text = sfx ? "Effects: on" : "Effects: off";
    auto image = [](engine::Ref<engine::Button>& b) {
        return b ? b->Object().GetComponent<engine::Image>() : nullptr;
    };
    SoundToggles::ShowSwitch(music, image(MusicButton), nullptr);
    SoundToggles::ShowSwitch(sfx, image(SfxButton), nullptr);
    // The HUD's switches show the same choice.
    if (SoundToggles* t = SoundToggles::s_Instance.Get()) t->Refresh();
    std::vector<engine::Button*> buttons = Buttons();
    for (size_t i = 0; i < buttons.size(); ++i) {
        bool focused = _open && static_cast<int>(i) == _focus;
        buttons[i]->Selected = focused;
        // Lit and a little larger, so the keyboard's place reads at a glance.
        float scale = focused ? k_FocusScale : 1;
        buttons[i]->Object().SetLocalScale({scale, scale, scale});
    }
}

void PauseMenu::Log(bool open) {
    GetEngine().GetReport().LogEvent("menu", {{"name", k_Name}, {"open", open}});
}

namespace {

using engine::SceneObject;

engine::UiRect& Stretch(SceneObject& o) {
    auto& r = o.AddComponent<engine::UiRect>();
    r.AnchorMin = {0, 0};
    r.AnchorMax = {1, 1};
    r.SizeDelta = {0, 0};
    return r;
}

}  // namespace

PauseMenu& BuildPauseMenu(SceneObject& canvas) {
    SceneObject& root = canvas.CreateChild("PauseMenu");
    Stretch(root);
    auto& menu = root.AddComponent<PauseMenu>();
    SceneObject& panel = root.CreateChild("Panel");
    // Inactive while it is put together, and until the menu opens.
    panel.SetActive(false);
    Stretch(panel);
    // The dimmer covers the screen and catches the pointer: nothing of the game can be touched.
    panel.AddComponent<engine::Image>().Color = {0.04f, 0.05f, 0.12f, 0.72f};
    menu.CanvasGroup = &panel.AddComponent<engine::CanvasGroup>();
    menu.Panel = &panel;

    constexpr float k_buttonHeight = 70;
    constexpr float k_gap = 12;
#ifdef __EMSCRIPTEN__
    // A page cannot close itself: no Quit.
    constexpr int k_buttons = 5;
#else
    constexpr int k_buttons = 6;
#endif
    constexpr float k_top = -(k_buttons - 1) * (k_buttonHeight + k_gap) / 2 + 34;
    SceneObject& plate = panel.CreateChild("Plate");
    engine::AddFixedRect(plate, {0.5f, 0.5f}, {440, 640}, {0, 0});
    auto& plateImage = plate.AddComponent<engine::Image>();
    plateImage.SetSprite(Atlas::GetSprite("UI", "panel"));
    plateImage.RaycastTarget = false;
    SceneObject& heading = plate.CreateChild("Heading");
    engine::AddFixedRect(heading, {0.5f, 0.5f}, {400, 70}, {0, k_top - 78});
    auto& title = heading.AddComponent<engine::Label>();
    title.Text = "Paused";
    title.FontSize = 48;
    title.Color = {0.24f, 0.2f, 0.34f, 1};

    int index = 0;
    auto button = [&](const char* name, const char* caption, const char* sprite,
                      engine::Ref<engine::Button>& b, engine::Ref<engine::Label>* text) -> SceneObject& {
        SceneObject& o = plate.CreateChild(name);
        float y = k_top + static_cast<float>(index++) * (k_buttonHeight + k_gap);
        engine::AddFixedRect(o, {0.5f, 0.5f}, {300, k_buttonHeight}, {0, y});
        o.AddComponent<engine::Image>().SetSprite(Atlas::GetSprite("UI", sprite));
        b = &o.AddComponent<engine::Button>();
        SceneObject& c = o.CreateChild("Caption");
        engine::AddFixedRect(c, {0.5f, 0.5f}, {280, 60}, {0, -3});
        auto& label = c.AddComponent<engine::Label>();
        label.Text = caption;
        label.FontSize = 32;
        label.Color = engine::Rgba::White();
        if (text) *text = &label;
        return o;
    };
    button("Resume", "Resume", "button", menu.ResumeButton, nullptr);
    button("Restart", "Restart", "button_blue", menu.RestartButton, nullptr);
    button("Fullscreen", "Fullscreen", "button_blue", menu.FullscreenButton, &menu.FullscreenText);
    // Wide switches say "on" or "off" in words; off, they are greyed like the small ones.
    button("MenuMusic", "Music: on", "button_blue", menu.MusicButton, &menu.MusicText);
    button("MenuEffects", "Effects: on", "button_blue", menu.SfxButton, &menu.SfxText);
    SceneObject& quit = button("Quit", "Quit", "button_blue", menu.QuitButton, nullptr);
#ifdef __EMSCRIPTEN__
    // Made and put away, so that a page's game is the native one, object for object.
    quit.SetActive(false);
#else
    (void)quit;
#endif
    return menu;
}

}  // namespace skerry
