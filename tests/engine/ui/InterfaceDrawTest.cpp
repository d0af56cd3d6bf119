// The interface in software-rendered frames: images, labels, groups, canvases and their tweens.
#include <gtest/gtest.h>

#include "engine/SceneObject.h"
#include "engine/render/RenderFixture.h"
#include "engine/render/RenderTweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiTweens.h"

namespace {

using namespace engine;
using skerry_test::InkBox;
using skerry_test::Near;
using skerry_test::RenderFixture;

// Each test builds a small scene, calls Draw() and reads the result back, either by single pixels
// or through Ink(), the box round everything drawn. Element positions and sizes are screen pixels
// counted from the top-left corner, with y growing downwards.
class InterfaceDrawTest : public RenderFixture {
protected:
    // Each call makes a separate top-level object, so canvases of equal sort order are ranked by
    // the order of the calls.
    SceneObject& MakeCanvas(int sortOrder = 0) {
        SceneObject& o = E().CreateObject("Canvas");
        o.AddComponent<Canvas>().SortOrder = sortOrder;
        o.AddComponent<UiRect>();
        return o;
    }
    // An element of `size` with its top-left corner at `topLeft` on the screen.
    template <class T>
    T& Add(SceneObject& parent, Vec2 topLeft, Vec2 size) {
        SceneObject& o = parent.CreateChild("element");
        auto& r = o.AddComponent<UiRect>();
        // With both anchors and the pivot on the parent's top-left corner, the anchored position
        // is the element's own corner and SizeDelta is its whole size.
        r.AnchorMin = r.AnchorMax = r.Pivot = {0, 0};
        r.SizeDelta = size;
        r.SetAnchoredPosition(topLeft);
        return o.AddComponent<T>();
    }
};

TEST_F(InterfaceDrawTest, ImageFillsItsRectangle) {
    SceneObject& canvas = MakeCanvas();
    Image& plain = Add<Image>(canvas, {40, 60}, {100, 30});
    plain.Color = {1, 0, 0, 1};
    Draw();
    InkBox box = Ink();
    // The box includes its last pixels: 40 + 100 − 1 = 139 across and 60 + 30 − 1 = 89 down.
    EXPECT_EQ(box.X0, 40);
    EXPECT_EQ(box.Y0, 60);
    EXPECT_EQ(box.X1, 139);
    EXPECT_EQ(box.Y1, 89);
    EXPECT_TRUE(Near(Pixel(90, 75), k_Red));

    // A sprite stretches over the same rectangle, tinted by the colour.
    plain.SetSprite(Split(4, 4, {255, 255, 255, 255}, k_Blue));
    plain.Color = {1, 1, 0, 1};
    Draw();
    EXPECT_TRUE(Near(Pixel(60, 75), {255, 255, 0, 255}));
    EXPECT_TRUE(Near(Pixel(120, 75), k_Black));  // blue × yellow
    // Black does not count as ink, so the box now ends where the tinted sprite turns black. The
    // middle is at 40 + 50 = 90 and a texel is 100 / 4 = 25 pixels wide, which gives the bound of
    // 115.
    box = Ink();
    EXPECT_EQ(box.X0, 40);
    // The texture is filtered, so the white half fades out over about one texel past the middle.
    EXPECT_LT(box.X1, 115);
}

TEST_F(InterfaceDrawTest, InterfaceDrawsOverTheWorldWhateverTheSortOrder) {
    MakeCamera();
    // The sprite's 10000 stands against the canvas's 0, so red would win if the two orders were
    // ever compared.
    AddSprite({0, 0, 0}, Solid(40, 40, k_Red), 10000);
    Image& cover = Add<Image>(MakeCanvas(), {260, 470}, {20, 20});
    cover.Color = {0, 0, 1, 1};
    Draw();
    // The cover spans x 260 to 279. The second pixel lies 8 to the left of it and shows that the
    // sprite really was drawn, and not merely missing under the blue.
    EXPECT_TRUE(Near(Pixel(270, 480), k_Blue));
    EXPECT_TRUE(Near(Pixel(252, 480), k_Red));
}

TEST_F(InterfaceDrawTest, CanvasesDrawBySortOrderThenSceneOrder) {
    // The canvas with the higher order is made first, so drawing by scene order alone would put
    // blue on top and fail.
    SceneObject& top = MakeCanvas(2);
    SceneObject& bottom = MakeCanvas(1);
    Add<Image>(top, {0, 0}, {50, 50}).Color = {1, 0, 0, 1};
    Add<Image>(bottom, {0, 0}, {50, 50}).Color = {0, 0, 1, 1};
    Draw();
    EXPECT_TRUE(Near(Pixel(25, 25), k_Red));
    top.GetComponent<Canvas>()->SortOrder = 1;  // a tie: the later canvas wins
    Draw();
    EXPECT_TRUE(Near(Pixel(25, 25), k_Blue));
}

TEST_F(InterfaceDrawTest, ACanvasInsideAnotherDrawsOnceAsPartOfItUnlessTheOuterIsOff) {
    // The inner canvas sorts above everything, yet draws in the outer one's order: once, under the
    // sibling after it. With the outer canvas switched off, the inner one draws by its own order.
    SceneObject& outer = MakeCanvas(1);
    // It is created before the blue image, so in the outer canvas's order its red image comes
    // first and is covered.
    SceneObject& inner = outer.CreateChild("inner");
    inner.AddComponent<Canvas>().SortOrder = 5;
    inner.AddComponent<UiRect>();
    Add<Image>(inner, {0, 0}, {50, 50}).Color = {1, 0, 0, 1};
    Add<Image>(outer, {0, 0}, {50, 50}).Color = {0, 0, 1, 1};
    Draw();
    EXPECT_TRUE(Near(Pixel(25, 25), k_Blue));
    // One command for each image. A third would mean the inner canvas was drawn both as a child
    // and as a canvas of its own.
    EXPECT_EQ(_renderer->LastCommands().size(), 2u);
    // Only the component goes off, so the inner object stays active and its canvas takes over. The
    // blue image has no enabled canvas above it and drops out, which leaves one command.
    outer.GetComponent<Canvas>()->SetEnabled(false);
    Draw();
    EXPECT_TRUE(Near(Pixel(25, 25), k_Red));
    EXPECT_EQ(_renderer->LastCommands().size(), 1u);
    outer.GetComponent<Canvas>()->SetEnabled(true);
    inner.SetActive(false);
    Draw();
    EXPECT_TRUE(Near(Pixel(25, 25), k_Blue));
    EXPECT_EQ(_renderer->LastCommands().size(), 1u);
}

TEST_F(InterfaceDrawTest, LabelTextInksInsideItsRectangleByAlignment) {
    SceneObject& canvas = MakeCanvas();
    Label& label = Add<Label>(canvas, {20, 100}, {500, 60});
    label.Text = "Retry";
    label.FontSize = 40;
    label.Color = {1, 1, 0, 1};
    struct Case {
        TextAlign align;
        int minX, maxX;  // where the ink must start and end
    };
    // The rectangle covers x 20 to 519 with its middle at 270, so the centred bounds lie 120 to
    // either side. Both ends are bounded so that text at the wrong side fails: ink starting near
    // 20 breaks the centred case's 150.
    const Case cases[] = {
        {TextAlign::MiddleLeft, 20, 200},
        {TextAlign::MiddleCenter, 150, 390},
        {TextAlign::MiddleRight, 340, 519},
    };
    for (const Case& c : cases) {
        label.Align = c.align;
        Draw();
        InkBox box = Ink();
        // An empty box has no meaningful bounds, so the test stops here before reading them.
        ASSERT_FALSE(box.Empty()) << "no text drawn";
        EXPECT_GE(box.X0, c.minX) << static_cast<int>(c.align);
        EXPECT_LE(box.X1, c.maxX) << static_cast<int>(c.align);
        EXPECT_GE(box.Y0, 100);
        EXPECT_LE(box.Y1, 159);
        // Tall enough to be the word and not a speck.
        EXPECT_GT(box.Y1 - box.Y0, 20);
        EXPECT_GT(InkCount(box.X0, box.Y0, box.X1, box.Y1), 300);
    }
    // The ink takes the label's colour.
    bool yellow = false;
    // This is the right-aligned text of the last case. Glyph edges blend with the background, so
    // one pixel close to full yellow is enough and the search ends there.
    InkBox box = Ink();
    for (int y = box.Y0; y <= box.Y1 && !yellow; ++y)
        for (int x = box.X0; x <= box.X1 && !yellow; ++x) yellow = Near(Pixel(x, y), {255, 255, 0, 255}, 8);
    EXPECT_TRUE(yellow);

    label.Text = "";
    Draw();
    EXPECT_TRUE(Ink().Empty());
}

TEST_F(InterfaceDrawTest, CanvasGroupAlphaMultipliesEverythingUnderIt) {
    SceneObject& canvas = MakeCanvas();
    // Neither this panel nor the inner one has a UiRect, yet the elements below them still land at
    // their screen positions.
    SceneObject& panel = canvas.CreateChild("panel");
    CanvasGroup& outer = panel.AddComponent<CanvasGroup>();
    Image& image = Add<Image>(panel, {0, 0}, {50, 50});
    image.Color = {1, 1, 1, 1};
    Label& text = Add<Label>(panel, {0, 100}, {200, 50});
    text.Text = "Continue";
    SceneObject& inner = panel.CreateChild("inner");
    inner.AddComponent<CanvasGroup>().Alpha = 0.5f;
    Add<Image>(inner, {100, 0}, {50, 50}).Color = {1, 1, 1, 1};

    // This is the only step that checks the label, since the later ones sample image pixels alone.
    outer.Alpha = 0;
    Draw();
    EXPECT_TRUE(Ink().Empty());

    outer.Alpha = 0.5f;
    Draw();
    // White under one group at 0.5 gives 128. Under both groups it is 0.5 × 0.5 = 0.25, which
    // gives 64.
    EXPECT_TRUE(Near(Pixel(25, 25), {128, 128, 128, 255}, 2));
    EXPECT_TRUE(Near(Pixel(125, 25), {64, 64, 64, 255}, 2));

    // Fading the group in with its tween.
    outer.Alpha = 0;
    TweenAlpha(E().Tweens(), outer, 1, 0.3f);
    // Stepping 0.4 s runs past the tween's 0.3 s, so the alpha must have landed exactly on its end
    // value.
    StepSeconds(0.4);
    EXPECT_FLOAT_EQ(outer.Alpha, 1);
    Draw();
    EXPECT_TRUE(Near(Pixel(25, 25), {255, 255, 255, 255}));
}

TEST_F(InterfaceDrawTest, FilledAndSlicedImages) {
    SceneObject& canvas = MakeCanvas();
    Image& bar = Add<Image>(canvas, {0, 0}, {200, 20});
    bar.Type = Image::Kind::Filled;
    bar.FillAmount = 0.25f;
    Draw();
    InkBox box = Ink();
    // A quarter of 200 is 50 pixels, filled from the left: 0 to 49.
    EXPECT_EQ(box.X0, 0);
    EXPECT_EQ(box.X1, 49);

    // A 12 × 12 sprite with a 4-pixel red frame round a blue middle, stretched to 100 × 40: the frame
    // stays 4 pixels thick.
    std::vector<uint8_t> px(12 * 12 * 4);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            // Columns and rows 4 to 7 stay blue, so the frame is as thick as the border of 4 given
            // to the sprite below.
            bool edge = x < 4 || x >= 8 || y < 4 || y >= 8;
            uint8_t* p = &px[static_cast<size_t>((y * 12 + x) * 4)];
            p[0] = edge ? 255 : 0;
            p[1] = 0;
            p[2] = edge ? 0 : 255;
            p[3] = 255;
        }
    auto framed = std::make_shared<Sprite>("frame", Texture::FromPixels(12, 12, px), IntRect{0, 0, 12, 12},
                                           Vec2{0.5f, 0.5f}, 100, SpriteBorder{4, 4, 4, 4});
    bar.Object().SetActive(false);
    Image& panel = Add<Image>(canvas, {100, 100}, {100, 40});
    panel.SetSprite(framed);
    panel.Type = Image::Kind::Sliced;
    Draw();
    EXPECT_TRUE(Near(Pixel(101, 101), k_Red));
    EXPECT_TRUE(Near(Pixel(150, 102), k_Red));
    // Six pixels below the top edge tells slicing from plain stretching, which would make the top
    // frame 4 × 40 / 12, about 13 pixels thick, and this pixel red. The tolerance is wide because
    // filtering mixes in some red so near the frame.
    EXPECT_TRUE(Near(Pixel(150, 106), k_Blue, 40));
    EXPECT_TRUE(Near(Pixel(150, 120), k_Blue));
    // The right frame covers x 196 to 199.
    EXPECT_TRUE(Near(Pixel(197, 120), k_Red));
}

TEST_F(InterfaceDrawTest, ImageTweensAndAPrivateMaterialsBrightness) {
    SceneObject& canvas = MakeCanvas();
    Image& banner = Add<Image>(canvas, {0, 0}, {50, 50});
    Image& other = Add<Image>(canvas, {100, 0}, {50, 50});
    banner.Color = other.Color = {0, 0, 1, 1};
    // Like the fight banner: its own copy of the material, brightened to white.
    auto copy = banner.GetMaterial()->Clone();
    // Without its own copy, the banner would pass its brightness on to every image sharing the
    // material. The second image, equally blue, is there to show that it does not.
    banner.SetMaterial(copy);
    TweenFloat(E().Tweens(), &banner, copy, k_Brightness, 1, 0.1f);
    StepSeconds(0.2);
    EXPECT_FLOAT_EQ(copy->GetFloat(k_Brightness), 1);
    Draw();
    EXPECT_TRUE(Near(Pixel(25, 25), {255, 255, 255, 255}));
    EXPECT_TRUE(Near(Pixel(125, 25), k_Blue));

    TweenColor(E().Tweens(), other, {1, 0, 0, 1}, 0.1f);
    TweenAlpha(E().Tweens(), banner, 0, 0.1f);
    StepSeconds(0.2);
    EXPECT_EQ(other.Color, (Rgba{1, 0, 0, 1}));
    // The alpha tween leaves red, green and blue as they were. The brightness is still 1, so the
    // black pixel below also shows that a brightened image vanishes at alpha 0.
    EXPECT_EQ(banner.Color, (Rgba{0, 0, 1, 0}));
    Draw();
    EXPECT_TRUE(Near(Pixel(25, 25), k_Black));
    EXPECT_TRUE(Near(Pixel(125, 25), k_Red));
}

TEST_F(InterfaceDrawTest, TurnedAndScaledElementsDrawTurned) {
    SceneObject& canvas = MakeCanvas();
    SceneObject& o = canvas.CreateChild("banner");
    auto& r = o.AddComponent<UiRect>();
    r.SizeDelta = {200, 40};
    o.AddComponent<Image>().Color = {1, 1, 1, 1};
    o.SetLocalRotation(Quat::AngleAxis(90, {0, 0, 1}));
    Draw();
    InkBox box = Ink();
    // Turned by 90 degrees, 200 × 40 becomes 40 wide and 200 high. The + 1 is needed because both
    // ends of the box are included, and a pixel of slack allows for the turned edges.
    EXPECT_NEAR(box.X1 - box.X0 + 1, 40, 1);
    EXPECT_NEAR(box.Y1 - box.Y0 + 1, 200, 1);
    o.SetLocalRotation(Quat::Identity());
    // A zero scale on one axis leaves no area, so nothing may be drawn even though x keeps half
    // its size.
    o.SetLocalScale({0.5f, 0, 1});
    Draw();
    EXPECT_TRUE(Ink().Empty());
}

}  // namespace
