// The pause menu's keys, buttons and construction.
#include "ui/PauseMenu.h"

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/render/Screen.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiTweens.h"
#include "managers/GameManager.h"
#include "managers/ResourcesManager.h"
#include "managers/SoundManager.h"
#include "ui/SoundToggles.h"
#include "util/Atlas.h"
#include "util/CustomColor.h"
#include "util/PauseStatus.h"

namespace skerry {

namespace {

engine::Input::Key Key(const char* name) {
    return engine::Input::KeyFromName(name);
}

}  // namespace

// Null covers both a closed menu and no menu object at all. The name is a constant, so the caller
// has nothing to free.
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
    if (VolumeSlider* s = MusicSlider.Get())
        s->OnChange = [](float v) {
            if (SoundManager* sm = SoundManager::s_Instance.Get()) sm->SetMusicVolume(v);
        };
    if (VolumeSlider* s = SfxSlider.Get())
        s->OnChange = [](float v) {
            if (SoundManager* sm = SoundManager::s_Instance.Get()) sm->SetSfxVolume(v);
        };
}

void PauseMenu::OnFrame() {
    using engine::Input;
    Input* input = GetEngine().GetInput();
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
    std::vector<Item> items = Items();
    engine::Vec2 pointer = input->PointerPosition();
    _pointerMoved = _pointerMoved || pointer.x != _openPointer.x || pointer.y != _openPointer.y;
    for (size_t i = 0; i < items.size() && _pointerMoved; ++i)
        if (input->HoveredHandler() == items[i].Handler() && _focus != static_cast<int>(i)) {
            _focus = static_cast<int>(i);
            Refresh();
        }
    if (input->KeyPressedThisFrame(Key("Tab"), Input::Shift) || input->KeyPressedThisFrame(Key("Up")))
        MoveFocus(-1);
    else if (input->KeyPressedThisFrame(Key("Tab")) || input->KeyPressedThisFrame(Key("Down")))
        MoveFocus(1);
    if (input->KeyPressedThisFrame(Key("Return")) || input->KeyPressedThisFrame(Key("Keypad Enter")) ||
        input->KeyPressedThisFrame(Key("Space"))) {
        if (_focus < static_cast<int>(items.size()))
            if (engine::Button* b = items[static_cast<size_t>(_focus)].Button) b->Click();
    }
    VolumeSlider* slider =
        _focus < static_cast<int>(items.size()) ? items[static_cast<size_t>(_focus)].Slider : nullptr;
    if (slider && input->KeyPressedThisFrame(Key("Left"))) slider->Nudge(-1);
    if (slider && input->KeyPressedThisFrame(Key("Right"))) slider->Nudge(1);
}

// Resume and Restart clear _open when they release the clock, so the release here is only for a
// menu destroyed while still open.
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

std::vector<PauseMenu::Item> PauseMenu::Items() const {
    std::vector<Item> out;
    auto button = [&out](const engine::Ref<engine::Button>& b) {
        if (engine::Button* p = b.Get()) out.push_back({p, nullptr});
    };
    auto slider = [&out](const engine::Ref<VolumeSlider>& s) {
        if (VolumeSlider* p = s.Get()) out.push_back({nullptr, p});
    };
    button(ResumeButton);
    button(RestartButton);
    button(FullscreenButton);
    button(MusicButton);
    slider(MusicSlider);
    button(SfxButton);
    slider(SfxSlider);
    button(QuitButton);
    return out;
}

void PauseMenu::MoveFocus(int by) {
    int n = static_cast<int>(Items().size());
    if (n == 0) return;
    _focus = ((_focus + by) % n + n) % n;
    Refresh();
}

void PauseMenu::Open() {
    if (_open) return;
    _open = true;
    _focus = 0;
    _pointerMoved = false;
    if (engine::Input* input = GetEngine().GetInput()) _openPointer = input->PointerPosition();
    engine::Engine& e = GetEngine();
    PauseStatus::Pause();
    // Delayed calls count real seconds; without the hold a fight would start behind the menu.
    e.GetTime().SetHeld(true);
    if (engine::SceneObject* panel = Panel.Get()) panel->SetActive(true);
    ShowRewards(false);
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
    ShowRewards(true);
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
        ShowRewards(true);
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
    // Logs the state read back from Screen after the switch, not the one asked for.
    GetEngine().GetReport().LogEvent("fullscreen", {{"fullscreen", engine::Screen::Fullscreen()}});
}

void PauseMenu::Refresh() {
    if (engine::Label* l = FullscreenText.Get())
        l->Text = engine::Screen::Fullscreen() ? "Window" : "Fullscreen";
    bool music = SoundToggles::MusicOn();
    bool sfx = SoundToggles::SfxOn();
    if (engine::Label* l = MusicText.Get()) l->Text = music ? "Music: on" : "Music: off";
    if (engine::Label* l = SfxText.Get()) l->Text = sfx ? "Effects: on" : "Effects: off";
    // Off, a switch is greyed as the small ones are; its caption stays dark ink either way.
    auto show = [](engine::Ref<engine::Button>& b, bool on) {
        engine::Image* image = b ? b->Object().GetComponent<engine::Image>() : nullptr;
        if (!image) return;
        image->SetSprite(Atlas::GetSprite("UI", on ? k_ButtonSprite : "button_grey"));
        image->Color = on ? engine::Rgba::White() : SoundToggles::k_OffColor;
    };
    show(MusicButton, music);
    show(SfxButton, sfx);
    // The HUD's switches show the same choice.
    if (SoundToggles* t = SoundToggles::s_Instance.Get()) t->Refresh();
    SoundManager* sm = SoundManager::s_Instance.Get();
    if (VolumeSlider* s = MusicSlider.Get()) s->SetValue(sm ? sm->MusicVolume() : 1);
    if (VolumeSlider* s = SfxSlider.Get()) s->SetValue(sm ? sm->SfxVolume() : 1);
    std::vector<Item> items = Items();
    for (size_t i = 0; i < items.size(); ++i) {
        bool focused = _open && static_cast<int>(i) == _focus;
        if (VolumeSlider* s = items[i].Slider) {
            s->SetSelected(focused);
            continue;
        }
        items[i].Button->Selected = focused;
        // Lit and a little larger, so the keyboard's place reads at a glance.
        float scale = focused ? k_FocusScale : 1;
        items[i].Button->Object().SetLocalScale({scale, scale, scale});
        // A dark ring round it too: the place reads on the pale plate whatever the button's colour.
        for (int c = 0; c < items[i].Button->Object().ChildCount(); ++c)
            if (engine::SceneObject* ring = items[i].Button->Object().Child(c);
                ring->Name() == k_FocusRingName)
                ring->SetActive(focused);
    }
}

void PauseMenu::ShowRewards(bool show) {
    if (ResourcesManager* rewards = ResourcesManager::s_Instance.Get())
        if (engine::Canvas* canvas = rewards->Canvas.Get()) canvas->SetEnabled(show);
}

void PauseMenu::Log(bool open) {
    GetEngine().GetReport().LogEvent("menu", {{"name", k_Name}, {"open", open}});
}

namespace {

using engine::SceneObject;

// Anchors on opposite corners with no extra size make the object follow its parent's rectangle at
// any resolution.
engine::UiRect& Stretch(SceneObject& o) {
    auto& r = o.AddComponent<engine::UiRect>();
    r.AnchorMin = {0, 0};
    r.AnchorMax = {1, 1};
    r.SizeDelta = {0, 0};
    return r;
}

// Four ink bars round `button`'s picture (its plate lies inside the rectangle: 8 px in at the sides,
// 4 px at the top and 8 px at the bottom, with its lip), hidden until the button has the focus.
void BuildFocusRing(SceneObject& button) {
    constexpr float k_Width = 3;
    // How far outside the rectangle each bar's inner edge lies (negative: inside it).
    constexpr float k_Side = -5;
    constexpr float k_Top = -1;
    constexpr float k_Bottom = -4;
    SceneObject& ring = button.CreateChild(PauseMenu::k_FocusRingName);
    Stretch(ring);
    struct Bar {
        engine::Vec2 anchorMin, anchorMax, pivot, size, at;
    };
    const float across = 2 * (k_Side + k_Width);
    const float down = k_Top + k_Bottom;
    const Bar bars[] = {
        {{0, 0}, {1, 0}, {0.5f, 1}, {across, k_Width}, {0, -k_Top}},
        {{0, 1}, {1, 1}, {0.5f, 0}, {across, k_Width}, {0, k_Bottom}},
        {{0, 0}, {0, 1}, {1, 0.5f}, {k_Width, down}, {-k_Side, (k_Bottom - k_Top) / 2}},
        {{1, 0}, {1, 1}, {0, 0.5f}, {k_Width, down}, {k_Side, (k_Bottom - k_Top) / 2}},
    };
    for (const Bar& b : bars) {
        SceneObject& o = ring.CreateChild("Bar");
        auto& r = o.AddComponent<engine::UiRect>();
        r.AnchorMin = b.anchorMin;
        r.AnchorMax = b.anchorMax;
        r.Pivot = b.pivot;
        r.SizeDelta = b.size;
        r.SetAnchoredPosition(b.at);
        auto& image = o.AddComponent<engine::Image>();
        image.Color = PauseMenu::k_FocusRingColor;
        image.RaycastTarget = false;
    }
    ring.SetActive(false);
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

    constexpr float k_ButtonHeight = 70;
    constexpr float k_SliderHeight = 40;
    constexpr float k_Gap = 12;
#ifdef __EMSCRIPTEN__
    // A page cannot close itself: no Quit.
    constexpr int k_Buttons = 5;
#else
    constexpr int k_Buttons = 6;
#endif
    constexpr int k_Sliders = 2;
    // The rows' centres from the first button's to the last one's.
    constexpr float k_Span =
        (k_Buttons - 1) * (k_ButtonHeight + k_Gap) + k_Sliders * (k_SliderHeight + k_Gap);
    constexpr float k_Top = -k_Span / 2 + 19;
    SceneObject& plate = panel.CreateChild("Plate");
    engine::AddFixedRect(plate, {0.5f, 0.5f}, {440, 800}, {0, 0});
    auto& plateImage = plate.AddComponent<engine::Image>();
    plateImage.SetSprite(Atlas::GetSprite("UI", "panel"));
    plateImage.RaycastTarget = false;
    SceneObject& heading = plate.CreateChild("Heading");
    engine::AddFixedRect(heading, {0.5f, 0.5f}, {400, 70}, {0, k_Top - 78});
    auto& title = heading.AddComponent<engine::Label>();
    title.Text = "Paused";
    title.FontSize = 48;
    title.Color = {0.24f, 0.2f, 0.34f, 1};

    // The top of the next row.
    float next = k_Top - k_ButtonHeight / 2;
    auto button = [&](const char* name, const char* caption, const char* sprite,
                      engine::Ref<engine::Button>& b, engine::Ref<engine::Label>* text) -> SceneObject& {
        SceneObject& o = plate.CreateChild(name);
        float y = next + k_ButtonHeight / 2;
        next += k_ButtonHeight + k_Gap;
        engine::AddFixedRect(o, {0.5f, 0.5f}, {300, k_ButtonHeight}, {0, y});
        o.AddComponent<engine::Image>().SetSprite(Atlas::GetSprite("UI", sprite));
        b = &o.AddComponent<engine::Button>();
        // The mouse lights a button by taking the focus (OnFrame), so only one is ever lit.
        b->LightsOnHover = false;
        BuildFocusRing(o);
        SceneObject& c = o.CreateChild("Caption");
        engine::AddFixedRect(c, {0.5f, 0.5f}, {280, 60}, {0, -3});
        auto& label = c.AddComponent<engine::Label>();
        label.Text = caption;
        label.FontSize = 32;
        label.Color = CustomColor::Ink;
        if (text) *text = &label;
        return o;
    };
    button("Resume", "Resume", "button", menu.ResumeButton, nullptr);
    button("Restart", "Restart", PauseMenu::k_ButtonSprite, menu.RestartButton, nullptr);
    button("Fullscreen", "Fullscreen", PauseMenu::k_ButtonSprite, menu.FullscreenButton,
           &menu.FullscreenText);
    // Wide switches say "on" or "off" in words; off, they are greyed like the small ones.
    // Each switch has its volume right under it.
    auto slider = [&](const char* name, engine::Ref<VolumeSlider>& s) {
        s = &BuildVolumeSlider(plate, name, {300, k_SliderHeight},
                               {0, next - k_Gap / 2 + k_SliderHeight / 2});
        next += k_SliderHeight + k_Gap;
    };
    button("MenuMusic", "Music: on", PauseMenu::k_ButtonSprite, menu.MusicButton, &menu.MusicText);
    slider("MusicVolume", menu.MusicSlider);
    button("MenuEffects", "Effects: on", PauseMenu::k_ButtonSprite, menu.SfxButton, &menu.SfxText);
    slider("EffectsVolume", menu.SfxSlider);
    SceneObject& quit = button("Quit", "Quit", PauseMenu::k_ButtonSprite, menu.QuitButton, nullptr);
#ifdef __EMSCRIPTEN__
    // Made and put away, so that a page's game is the native one, object for object.
    quit.SetActive(false);
#else
    (void)quit;
#endif
    return menu;
}

}  // namespace skerry
