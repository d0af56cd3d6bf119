// An interface element kept over a world object: the shop's prices over their slots.
#include "ui/FollowWorldPoint.h"

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"
#include "support/EngineFixture.h"

using namespace engine;
using skerry::FollowWorldPoint;
using skerry_test::EngineFixture;

namespace {

class FollowWorldPointTest : public EngineFixture {
protected:
    // Where the element's pivot is drawn, against where the target is seen plus the offset.
    void ExpectOver(const UiRect& rect, const Camera& camera, const SceneObject& target, Vec2 offset,
                    const char* when) {
        Vec2 drawn = rect.LocalToScreen().Apply({0, 0});
        Vec2 wanted = camera.WorldToScreen(target.Position()) + offset;
        EXPECT_NEAR(drawn.x, wanted.x, 0.01f) << when;
        EXPECT_NEAR(drawn.y, wanted.y, 0.01f) << when;
    }
};

// It follows in the late pass, so a target or camera moved by a tween or a hook in this frame is
// followed in this frame, not one frame behind.
TEST_F(FollowWorldPointTest, StaysOverItsTargetInTheFrameEitherMoves) {
    SceneObject& cameraObject = E().CreateObject("Camera");
    cameraObject.SetLocalPosition({0, 10, 0});
    Camera& camera = cameraObject.AddComponent<Camera>();
    camera.OrthographicSize = 4.8f;
    SceneObject& slot = E().CreateObject("Slot");
    slot.SetPosition({1, 0, -2});

    SceneObject& canvas = E().CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    SceneObject& price = canvas.CreateChild("Price");
    UiRect& rect = AddFixedRect(price, {0.5f, 0.5f}, {120, 44}, {0, 0});
    auto& follow = price.AddComponent<FollowWorldPoint>();
    follow.Target = &slot;
    follow.ScreenOffset = {0, 58};
    Step();
    ExpectOver(rect, camera, slot, follow.ScreenOffset, "at rest");

    E().Tweens().Move(slot, {-1.5f, 0, 1.5f}, 0.2f);
    for (int i = 0; i < 8; ++i) {
        Step();
        ExpectOver(rect, camera, slot, follow.ScreenOffset, "while the slot moves");
    }
    E().Tweens().Move(cameraObject, {0.5f, 10, -1}, 0.1f);
    for (int i = 0; i < 4; ++i) {
        Step();
        ExpectOver(rect, camera, slot, follow.ScreenOffset, "while the camera moves");
    }
    Vec2 seen = camera.WorldToScreen(slot.Position());
    EXPECT_GT(seen.x, 0.0f);  // the case is on screen, not degenerate
    EXPECT_LT(seen.x, 540.0f);
}

}  // namespace
