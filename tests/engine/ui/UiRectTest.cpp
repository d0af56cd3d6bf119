// Interface rectangles: anchors, pivots, sizes, parents, scale and turn, and screen ⇄ local points.
#include <gtest/gtest.h>

#include "engine/SceneObject.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiRect.h"
#include "support/EngineFixture.h"

namespace {

using namespace engine;
using skerry_test::EngineFixture;

// Each test places rectangles with Add under one canvas on a 540 by 960 screen, then compares
// their world corners with pixel positions worked out by hand. Positions are measured from the top
// left with y growing downwards, so the screen's centre is (270, 480). The tests start with a
// single rectangle, then go through parents and the way back from screen to local points, and end
// with a slider driving a rectangle. The numbers they expect hold only for this screen size.
class UiRectTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Screen::SetSize(540, 960);
        _canvas = &E().CreateObject("Canvas");
        _canvas->AddComponent<Canvas>();
        _canvas->AddComponent<UiRect>();
    }
    // Makes a child of the given object and gives it a rectangle with all its layout values set. A
    // returned rectangle can be the parent of the next through Object(), which is how the tests
    // build nested layouts.
    UiRect& Add(SceneObject& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 sizeDelta,
                Vec2 anchored) {
        auto& r = parent.CreateChild("rect").AddComponent<UiRect>();
        r.AnchorMin = anchorMin;
        r.AnchorMax = anchorMax;
        r.Pivot = pivot;
        r.SizeDelta = sizeDelta;
        // Set after the anchors and pivot, because this offset is measured from the anchors: the
        // same anchored value means a different local position under other anchors.
        r.SetAnchoredPosition(anchored);
        return r;
    }
    SceneObject* _canvas = nullptr;
};

// Compares each axis on its own with a tolerance of 0.001 pixels, since turning and scaling leave
// small float errors. The label tells which of several checks failed.
void ExpectPoint(Vec2 actual, Vec2 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
}

TEST_F(UiRectTest, AnchorsPivotAndSizePlaceTheRectangleOnTheScreen) {
    struct Case {
        const char* name;
        // With anchors apart, sizeDelta is added to the span between them: the stretched case is
        // 540 - 40 = 500 wide and 960 - 40 = 920 high. With anchors together the span is zero and
        // sizeDelta is the size itself.
        Vec2 anchorMin, anchorMax, pivot, sizeDelta, anchored;
        Vec2 topLeft, bottomRight;
    };
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {0, 0}, {220, 455}, {320, 505}},
        {"moved from the centre",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {100, 50},
         {10, -20},
         {230, 435},
         {330, 485}},
        {"top-left corner", {0, 0}, {0, 0}, {0, 0}, {100, 50}, {20, 30}, {20, 30}, {120, 80}},
        {"bottom-right corner", {1, 1}, {1, 1}, {1, 1}, {100, 50}, {-10, -10}, {430, 900}, {530, 950}},
        {"stretched with a margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-40, -40}, {0, 0}, {20, 20}, {520, 940}},
        {"bottom strip", {0, 1}, {1, 1}, {0.5f, 1}, {0, 100}, {0, 0}, {0, 860}, {540, 960}},
    };
    for (const Case& c : cases) {
        UiRect& r = Add(*_canvas, c.anchorMin, c.anchorMax, c.pivot, c.sizeDelta, c.anchored);
        auto corners = r.WorldCorners();
        // Corner 0 is the top left and corner 2 the bottom right of an unturned rectangle, so
        // these two fix both position and size.
        ExpectPoint(corners[0], c.topLeft, c.name);
        ExpectPoint(corners[2], c.bottomRight, c.name);
        ExpectPoint(r.AnchoredPosition(), c.anchored, c.name);
        EXPECT_TRUE(r.ContainsScreenPoint((c.topLeft + c.bottomRight) * 0.5f)) << c.name;
        // One pixel beyond the corner on both axes must already count as outside.
        EXPECT_FALSE(r.ContainsScreenPoint(c.bottomRight + Vec2{1, 1})) << c.name;
    }
}

TEST_F(UiRectTest, ChildrenFollowTheirParentsScaleAndTurn) {
    UiRect& parent = Add(*_canvas, {0, 0}, {0, 0}, {0, 0}, {200, 100}, {100, 100});
    // Child filling the parent's right half.
    UiRect& child = Add(parent.Object(), {0.5f, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    // The anchors span half of the parent's 200 and all of its 100, and sizeDelta adds nothing.
    EXPECT_EQ(child.Size(), (Vec2{100, 100}));
    ExpectPoint(child.WorldCorners()[0], {200, 100}, "unscaled");
    ExpectPoint(child.WorldCorners()[2], {300, 200}, "unscaled");

    parent.Object().SetLocalScale({2, 2, 1});
    // The parent's pivot is its top-left corner, at (100, 100) on the screen. The child's corner
    // lies (100, 0) from it, doubled to (200, 0), which gives (300, 100).
    ExpectPoint(child.WorldCorners()[0], {300, 100}, "scaled about the parent's pivot");
    ExpectPoint(child.WorldCorners()[2], {500, 300}, "scaled");

    // A quarter turn about z turns clockwise on the screen (y grows downwards).
    parent.Object().SetLocalScale({1, 1, 1});
    parent.Object().SetLocalRotation(Quat::AngleAxis(90, {0, 0, 1}));
    // The turn takes an offset (x, y) from the pivot to (-y, x). The child's first corner at (100,
    // 0) goes to (0, 100), so (100, 200) on the screen; the opposite one at (200, 100) goes to
    // (-100, 200), so (0, 300).
    ExpectPoint(child.WorldCorners()[0], {100, 200}, "turned");
    ExpectPoint(child.WorldCorners()[2], {0, 300}, "turned");
}

TEST_F(UiRectTest, ScreenPointToLocalUndoesTheElementsTransform) {
    UiRect& r = Add(*_canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {30, 40});
    // Unequal scales together with a turn make the order of the steps matter: an inverse that
    // undid them in the wrong order would fail the round trip.
    r.Object().SetLocalScale({2, 0.5f, 1});
    r.Object().SetLocalRotation(Quat::AngleAxis(30, {0, 0, 1}));
    Affine2 toScreen = r.LocalToScreen();
    for (Vec2 local : {Vec2{0, 0}, Vec2{-50, -25}, Vec2{12.5f, 7}, Vec2{50, 25}}) {
        Vec2 back;
        ASSERT_TRUE(r.ScreenPointToLocal(toScreen.Apply(local), back));
        ExpectPoint(back, local, "round trip");
    }
    // The pivot sits at the anchored position from the screen's centre.
    Vec2 pivot;
    // The centre (270, 480) plus the anchored (30, 40) is (300, 520). Scale and turn leave the
    // pivot where it is, so it maps back to the local origin.
    ASSERT_TRUE(r.ScreenPointToLocal({300, 520}, pivot));
    ExpectPoint(pivot, {0, 0}, "pivot");

    // A zero scale flattens the element to a line, so no inverse exists. The call must report that
    // and leave the output point as it was.
    r.Object().SetLocalScale({0, 1, 1});
    Vec2 untouched{7, 7};
    EXPECT_FALSE(r.ScreenPointToLocal({300, 520}, untouched));
    EXPECT_EQ(untouched, (Vec2{7, 7}));
}

TEST_F(UiRectTest, LocalPositionAndAnchoredPositionAreOneOffset) {
    UiRect& r = Add(*_canvas, {0, 0}, {0, 0}, {0.5f, 0.5f}, {100, 50}, {60, 40});
    // From the canvas's centre pivot to the screen's top-left corner, then the anchored offset.
    EXPECT_EQ(r.Object().LocalPosition(), (Vec3{-270 + 60, -480 + 40, 0}));
    // Moving the object directly must show up in the anchored position, here (60, 40) plus (5, 5).
    r.Object().SetLocalPosition(r.Object().LocalPosition() + Vec3{5, 5, 0});
    ExpectPoint(r.AnchoredPosition(), {65, 45}, "moved through the object");

    // New anchors keep the element where it is and as big as it is.
    auto before = r.WorldCorners();
    r.SetAnchors({0, 0}, {1, 0});
    auto after = r.WorldCorners();
    for (int i = 0; i < 4; ++i)
        ExpectPoint(after[static_cast<size_t>(i)], before[static_cast<size_t>(i)], "re-anchored");
    // The new anchors span the full width, so keeping 100 pixels takes a delta of 100 - 540 =
    // -440. The height has no span and stays 50.
    EXPECT_EQ(r.SizeDelta, (Vec2{100 - 540, 50}));
    // SetSize takes the final size, not the delta, even while the anchors stretch the element.
    r.SetSize({10, 10});
    EXPECT_EQ(r.Size(), (Vec2{10, 10}));
}

TEST_F(UiRectTest, SliderStretchesItsFillFromTheLeft) {
    UiRect& bar = Add(*_canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 20}, {0, 0});
    UiRect& fill = Add(bar.Object(), {0, 0}, {1, 1}, {0, 0.5f}, {0, 0}, {0, 0});
    Slider& slider = bar.Object().AddComponent<Slider>();
    slider.FillRect = &fill;
    struct Case {
        float value, clamped, right;
    };
    // The bar runs from x = 70 to 470, so 0.25 ends at 70 + 0.25 × 400 = 170, and 0 leaves a fill
    // of no width. The cases share one slider: the last shows that a fill squeezed to nothing
    // opens again.
    for (Case c : {Case{0.25f, 0.25f, 170}, Case{1, 1, 470}, Case{1.5f, 1, 470}, Case{-1, 0, 70},
                   Case{0.5f, 0.5f, 270}}) {
        slider.SetValue(c.value);
        EXPECT_FLOAT_EQ(slider.Value(), c.clamped);
        ExpectPoint(fill.WorldCorners()[0], {70, 470}, "fill starts at the bar's left edge");
        ExpectPoint(fill.WorldCorners()[2], {c.right, 490}, "fill ends at the value");
    }
}

}  // namespace
