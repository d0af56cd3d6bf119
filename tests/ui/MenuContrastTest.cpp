// The menus read: every caption of the pause menu and the game-over panel stands out from the button it
// sits on by the contrast readable text needs, plain and focused, switches on and off; one button is lit.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/input/Input.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiRect.h"
#include "managers/GameManager.h"
#include "managers/ResourcesManager.h"
#include "support/EngineFixture.h"
#include "support/GameEngine.h"
#include "support/ScreenBox.h"
#include "support/TextSize.h"
#include "ui/GameOverPanel.h"
#include "ui/PauseMenu.h"
#include "ui/SoundToggles.h"

using engine::Rgba;
using engine::Vec2;
using skerry::PauseMenu;
using skerry_test::ScreenBox;

namespace {

// Relative luminance of a colour of the screen (sRGB), as readability guidelines define it.
double Luminance(Rgba c) {
    auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double Contrast(Rgba a, Rgba b) {
    double la = Luminance(a);
    double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour `image` shows over `where` (screen pixels), lit by `light` (white added, as a lit
// button's look adds it): its picture's pixels there, tinted and shaded by the image; of those, the one
// of median luminance (the face, not its gloss or its lip).
Rgba FaceUnder(const engine::Image& image, const ScreenBox& where, float light) {
    if (!image.GetSprite()) return {-1, -1, -1, -1};
    const engine::Sprite& sprite = *image.GetSprite();
    SDL_Surface* s = sprite.GetTexture()->Surface();
    if (!s || s->format->BytesPerPixel != 4) return {-1, -1, -1, -1};
    ScreenBox face = ScreenBox::Round(image.Object().GetComponent<engine::UiRect>()->WorldCorners());
    const engine::IntRect r = sprite.Rect();
    std::vector<Rgba> seen;
    for (float y = where.lo.y; y < where.hi.y; y += 1)
        for (float x = where.lo.x; x < where.hi.x; x += 1) {
            int px =
                r.X + static_cast<int>((x - face.lo.x) / (face.hi.x - face.lo.x) * static_cast<float>(r.W));
            int py =
                r.Y + static_cast<int>((y - face.lo.y) / (face.hi.y - face.lo.y) * static_cast<float>(r.H));
            if (px < r.X || py < r.Y || px >= r.X + r.W || py >= r.Y + r.H || px >= s->w || py >= s->h)
                continue;
            Uint32 pixel = 0;
            std::memcpy(&pixel, static_cast<const Uint8*>(s->pixels) + py * s->pitch + px * 4, 4);
            Uint8 c[4];
            SDL_GetRGBA(pixel, s->format, &c[0], &c[1], &c[2], &c[3]);
            if (c[3] < 230) continue;
            auto channel = [&](Uint8 v, float tint) {
                return std::clamp(static_cast<float>(v) / 255 * tint * image.Shade + light, 0.0f, 1.0f);
            };
            seen.push_back({channel(c[0], image.Color.r), channel(c[1], image.Color.g),
                            channel(c[2], image.Color.b), 1});
        }
    if (seen.empty()) return {-1, -1, -1, -1};
    std::sort(seen.begin(), seen.end(), [](Rgba a, Rgba b) { return Luminance(a) < Luminance(b); });
    return seen[seen.size() / 2];
}

// The colour a button's picture shows behind its caption's drawn text, in the button's look now.
Rgba FaceBehind(engine::Engine& e, const engine::Button& button, const engine::Label& label) {
    const auto* image = button.Object().GetComponent<engine::Image>();
    if (!image) return {-1, -1, -1, -1};
    ScreenBox box = ScreenBox::Round(label.Object().GetComponent<engine::UiRect>()->WorldCorners());
    Vec2 text = skerry_test::TextSize(e, label.Text, label.FontSize);
    Vec2 middle{(box.lo.x + box.hi.x) / 2, (box.lo.y + box.hi.y) / 2};
    const float light =
        button.CurrentLook() == engine::Button::Look::Highlighted ? engine::Button::k_HighlightLight : 0;
    return FaceUnder(
        *image,
        {{middle.x - text.x / 2, middle.y - text.y / 2}, {middle.x + text.x / 2, middle.y + text.y / 2}},
        light);
}

class MenuContrastTest : public skerry_test::GameTest {
protected:
    void SetUp() override {
        skerry_test::GameTest::SetUp();
        _input = std::make_unique<engine::Input>(*_engine);
        StepSeconds(5);
        ASSERT_TRUE(PauseMenu::s_Instance);
    }
    void TearDown() override {
        _input.reset();
        skerry_test::GameTest::TearDown();
    }
    PauseMenu& M() { return *PauseMenu::s_Instance; }
    // The caption of `b`.
    static const engine::Label& Caption(const engine::Button& b) {
        return *b.Object().GetComponentInChildren<engine::Label>();
    }
    void ExpectReadable(const engine::Button& b, const std::string& what) {
        const engine::Label& caption = Caption(b);
        Rgba face = FaceBehind(*_engine, b, caption);
        ASSERT_GE(face.a, 0) << what << ": no picture behind \"" << caption.Text << "\"";
        EXPECT_GE(Contrast(caption.Color, face), 4.5) << what << ": \"" << caption.Text << "\" on (" << face.r
                                                      << ", " << face.g << ", " << face.b << ")";
    }
    // The focus ring shows round `focus` alone, and stands out from the plate under it.
    void ExpectRingOnlyOn(const std::vector<engine::Button*>& buttons, int focus) {
        for (size_t i = 0; i < buttons.size(); ++i) {
            engine::SceneObject* ring = nullptr;
            for (int c = 0; c < buttons[i]->Object().ChildCount(); ++c)
                if (buttons[i]->Object().Child(c)->Name() == PauseMenu::k_FocusRingName)
                    ring = buttons[i]->Object().Child(c);
            ASSERT_TRUE(ring) << i;
            EXPECT_EQ(ring->ActiveInHierarchy(), static_cast<int>(i) == focus) << i;
            if (static_cast<int>(i) != focus) continue;
            const auto* plate = buttons[i]->Object().Parent()->GetComponent<engine::Image>();
            ASSERT_TRUE(plate);
            int bars = 0;
            for (engine::Image* bar : ring->GetComponentsInChildren<engine::Image>()) {
                ++bars;
                Rgba under = FaceUnder(
                    *plate, ScreenBox::Round(bar->Object().GetComponent<engine::UiRect>()->WorldCorners()),
                    0);
                ASSERT_GE(under.a, 0) << "no plate under the ring";
                EXPECT_GE(Contrast(bar->Color, under), 4.5) << "focus " << focus;
            }
            EXPECT_EQ(bars, 4);
        }
    }
    int Lit() {
        int lit = 0;
        for (engine::Button* b : M().Buttons()) lit += b->CurrentLook() == engine::Button::Look::Highlighted;
        return lit;
    }
    std::unique_ptr<engine::Input> _input;
};

TEST_F(MenuContrastTest, EveryCaptionOfThePauseMenuReadsPlainAndFocusedWithSwitchesOnAndOff) {
    for (bool on : {true, false}) {
        if (skerry::SoundToggles::MusicOn() != on) skerry::SoundToggles::s_Instance->ToggleMusic();
        if (skerry::SoundToggles::SfxOn() != on) skerry::SoundToggles::s_Instance->ToggleSfx();
        M().Open();
        _engine->Frame();
        // The focus walks the buttons and the volume sliders between them; on a slider no button is lit.
        const std::vector<engine::Button*> buttons = M().Buttons();
        const std::vector<PauseMenu::Item> items = M().Items();
        const int n = static_cast<int>(buttons.size());
        ASSERT_GE(n, 6);
        for (int item = 0; item < static_cast<int>(items.size()); ++item) {
            ASSERT_EQ(M().Focus(), item);
            const auto at =
                std::find(buttons.begin(), buttons.end(), items[static_cast<size_t>(item)].Button);
            const int focus = at == buttons.end() ? -1 : static_cast<int>(at - buttons.begin());
            EXPECT_EQ(Lit(), focus >= 0 ? 1 : 0) << "item " << item;
            ExpectRingOnlyOn(buttons, focus);
            for (int i = 0; i < n; ++i)
                ExpectReadable(*buttons[static_cast<size_t>(i)], std::string(on ? "on" : "off") + ", focus " +
                                                                     std::to_string(focus) +
                                                                     (i == focus ? " (this one)" : ""));
            _input->QueueKey(engine::Input::KeyFromName("Down"));
            _engine->Frame();
        }
        M().Resume();
        _engine->Frame();
    }
}

// The menu opens as the window is minimised, under a mouse resting on another button; shown again, the
// window has one lit button, the focused one, until the mouse moves.
TEST_F(MenuContrastTest, AMenuOpenedUnderARestingMouseLightsOnlyItsFocus) {
    engine::Button& quit = *M().QuitButton;
    ScreenBox box = ScreenBox::Round(quit.Object().GetComponent<engine::UiRect>()->WorldCorners());
    Vec2 over{(box.lo.x + box.hi.x) / 2, (box.lo.y + box.hi.y) / 2};
    _input->PointerMove(over);
    _engine->Frame();
    _input->QueueWindowLeft();
    for (int i = 0; i < 3; ++i) _engine->Frame();
    ASSERT_TRUE(M().IsOpen());
    EXPECT_EQ(M().Focus(), 0);
    EXPECT_EQ(Lit(), 1);
    EXPECT_EQ(M().ResumeButton->CurrentLook(), engine::Button::Look::Highlighted);
    EXPECT_EQ(quit.CurrentLook(), engine::Button::Look::Normal);
    // A move onto it takes the focus: still one lit.
    _input->PointerMove({over.x + 3, over.y});
    _engine->Frame();
    _engine->Frame();
    EXPECT_EQ(M().Items()[static_cast<size_t>(M().Focus())].Button, &quit);
    EXPECT_EQ(Lit(), 1);
    EXPECT_EQ(quit.CurrentLook(), engine::Button::Look::Highlighted);
}

TEST_F(MenuContrastTest, TheGameOverButtonsCaptionReadsAndItsKeysPressIt) {
    skerry::GameOverPanel* panel = skerry::GameManager::s_Instance->GameOverPanel.Get();
    struct Case {
        bool win;
        const char* key;
    };
    for (const Case& c : {Case{true, "Return"}, Case{false, "Space"}, Case{false, "Keypad Enter"}}) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(panel);
        panel->Open(c.win);
        StepSeconds(0.5);
        ExpectReadable(*panel->HomeButton, c.win ? "Continue" : "Retry");
        EXPECT_EQ(Caption(*panel->HomeButton).Text, c.win ? "Continue" : "Retry");
        // Behind the pause menu the keys are the menu's: Space resumes and leaves the panel open.
        M().Open();
        _engine->Frame();
        _input->QueueKey(engine::Input::KeyFromName("Space"));
        _engine->Frame();
        _engine->Frame();
        EXPECT_FALSE(M().IsOpen());
        EXPECT_TRUE(skerry::GameOverPanel::isOpen);
        const int mapCount = skerry::GameManager::s_MapCount;
        _input->QueueKey(engine::Input::KeyFromName(c.key));
        _engine->Frame();
        EXPECT_FALSE(skerry::GameOverPanel::isOpen);
        EXPECT_EQ(skerry::GameManager::s_MapCount, c.win ? mapCount + 1 : 0);
        // The new game's scene.
        StepSeconds(5);
        ASSERT_TRUE(skerry::GameManager::s_Instance && PauseMenu::s_Instance);
        panel = skerry::GameManager::s_Instance->GameOverPanel.Get();
    }
}

// The reward icons fly over every other interface, but a coin caught mid-flight by the pause menu
// would stand still over its buttons: the menu hides them while it is open, whichever way it closes.
TEST_F(MenuContrastTest, TheMenuHidesTheFlyingRewardsWhileOpen) {
    ASSERT_TRUE(skerry::ResourcesManager::s_Instance);
    engine::Canvas* rewards = skerry::ResourcesManager::s_Instance->Canvas.Get();
    ASSERT_TRUE(rewards);
    EXPECT_TRUE(rewards->Enabled());
    M().Open();
    _engine->Frame();
    EXPECT_FALSE(rewards->Enabled());
    M().Resume();
    _engine->Frame();
    EXPECT_TRUE(rewards->Enabled());
    M().Open();
    _engine->Frame();
    M().Restart();
    StepSeconds(5);
    ASSERT_TRUE(skerry::ResourcesManager::s_Instance && PauseMenu::s_Instance);
    EXPECT_TRUE(skerry::ResourcesManager::s_Instance->Canvas->Enabled()) << "after a restart from the menu";
}

}  // namespace
