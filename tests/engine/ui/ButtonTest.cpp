// Buttons in software-rendered frames: the look follows the pointer (lit under a hovering mouse or
// the keyboard's focus, darker while held), and every click of every button reaches the click hook.
#include <gtest/gtest.h>

#include <string>

#include "engine/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/render/RenderFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRect.h"

namespace {

using namespace engine;
using skerry_test::RenderFixture;

class ButtonTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        _input = std::make_unique<Input>(E());
        SceneObject& canvas = E().CreateObject("Canvas");
        canvas.AddComponent<Canvas>();
        canvas.AddComponent<UiRect>();
        SceneObject& o = canvas.CreateChild("Button");
        AddFixedRect(o, {0, 0}, {100, 60}, {100, 100});
        _image = &o.AddComponent<Image>();
        _image->Color = {0.5f, 0.5f, 0.5f, 1};
        _button = &o.AddComponent<Button>();
        E().SetOnAnyClick([this] { ++_hooked; });
    }
    void TearDown() override {
        _input.reset();
        RenderFixture::TearDown();
    }
    // The grey of the button's middle as drawn after one frame of `events`.
    int Grey(const std::function<void()>& events = [] {}) {
        events();
        Step();
        Draw();
        return Pixel(100, 100).r;
    }

    std::unique_ptr<Input> _input;
    Image* _image = nullptr;
    Button* _button = nullptr;
    int _hooked = 0;
};

TEST_F(ButtonTest, TheLookFollowsHoverFocusAndPress) {
    const int plain = Grey();
    EXPECT_NEAR(plain, 128, 2);
    // A mouse that moves over it lights it; away, it is plain again.
    const int hovered = Grey([this] { _input->PointerMove({100, 100}); });
    EXPECT_EQ(_button->CurrentLook(), Button::Look::Highlighted);
    EXPECT_GT(hovered, plain + 20);
    EXPECT_EQ(Grey([this] { _input->PointerMove({300, 300}); }), plain);
    // The keyboard's focus looks like the hover.
    _button->Selected = true;
    EXPECT_EQ(Grey(), hovered);
    _button->Selected = false;
    // Held down it is darker, wherever the pointer goes; let go, it is lit again under the mouse.
    const int held = Grey([this] { _input->PointerDown({100, 100}); });
    EXPECT_EQ(_button->CurrentLook(), Button::Look::Pressed);
    EXPECT_NEAR(held, plain * Button::k_PressedShade, 2);
    EXPECT_EQ(Grey([this] { _input->PointerMove({104, 104}); }), held);
    EXPECT_EQ(Grey([this] { _input->PointerUp({100, 100}); }), hovered);
    EXPECT_EQ(_hooked, 1);
    // Whoever sets the colour keeps it: the look only multiplies and lights it.
    EXPECT_FLOAT_EQ(_image->Color.r, 0.5f);

    // A touch has no hover: after a tap the button is plain.
    EXPECT_EQ(Grey([this] {
                  _input->Queue(Input::Phase::Down, {100, 100}, true);
                  _input->Queue(Input::Phase::Up, {100, 100}, true);
              }),
              plain);
    EXPECT_EQ(_hooked, 2);

    // One that cannot be pressed shows nothing and makes no click.
    _button->Interactable = false;
    EXPECT_EQ(Grey([this] { _input->PointerMove({101, 101}); }), plain);
    Grey([this] { _input->PointerDown({100, 100}); });
    EXPECT_EQ(Grey([this] { _input->PointerUp({100, 100}); }), plain);
    EXPECT_EQ(_hooked, 2);
}

}  // namespace
