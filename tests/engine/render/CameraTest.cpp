// The camera's projection both ways, its pointer rays, the choice of main camera and its tween.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTweens.h"
#include "engine/render/Screen.h"
#include "support/EngineFixture.h"

namespace {

using namespace engine;
using skerry_test::EngineFixture;

class CameraTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The expected pixels in these tests rest on this size: its centre is 270, 480, and a view
        // of half-height 4.8 gets 960 / 9.6 = 100 pixels per unit.
        Screen::SetSize(540, 960);
    }
    // Adds a further camera to the fixture's engine on an object of its own. The reference is good
    // until that object is destroyed, so tests must not use it after Destroy.
    Camera& Make(Vec3 at, float ortho) {
        SceneObject& o = E().CreateObject("cam");
        o.SetLocalPosition(at);
        auto& c = o.AddComponent<Camera>();
        c.OrthographicSize = ortho;
        return c;
    }
};

TEST_F(CameraTest, WorldAndScreenMapBothWays) {
    struct Case {
        Vec3 camera;
        float ortho;
        Vec3 world;
        Vec2 screen;
    };
    // Pixels per unit are 960 / (2 * ortho), and screen y grows downwards while world z grows
    // upwards. At 4.8 the point 1, 0, 2 lands at 270 + 100 and 480 - 200. At 9.6 a unit is 50
    // pixels, so a point one unit right of and one above the camera lands at 320, 430.
    const Case cases[] = {
        {{0, 10, 0}, 4.8f, {0, 0, 0}, {270, 480}},
        {{0, 10, 0}, 4.8f, {1, 0, 2}, {370, 280}},
        {{0, 10, 0}, 4.8f, {-2.7f, 0, -4.8f}, {0, 960}},
        {{3, 10, -1}, 9.6f, {3, 0, -1}, {270, 480}},
        {{3, 10, -1}, 9.6f, {4, 0, 0}, {320, 430}},
        // The overview framing of the game: size 7 shows 14 units from bottom to top.
        {{0, 10, 0}, 7, {0, 0, 7}, {270, 0}},
    };
    for (const Case& c : cases) {
        Camera& cam = Make(c.camera, c.ortho);
        Vec2 s = cam.WorldToScreen(c.world);
        EXPECT_NEAR(s.x, c.screen.x, 1e-3) << c.world.x << "," << c.world.z;
        EXPECT_NEAR(s.y, c.screen.y, 1e-3) << c.world.x << "," << c.world.z;
        // The second argument is the height of the point returned. It differs from the world
        // points' y of 0, yet x and z still match because the view is orthographic.
        Vec3 back = cam.ScreenToWorld(c.screen, 0.25f);
        EXPECT_NEAR(back.x, c.world.x, 1e-4);
        EXPECT_NEAR(back.y, 0.25f, 1e-6);
        EXPECT_NEAR(back.z, c.world.z, 1e-4);
        cam.Object().Destroy();
    }
    EXPECT_EQ(Make({0, 0, 0}, 5).PixelWidth(), 540);
    EXPECT_EQ(Make({0, 0, 0}, 5).PixelHeight(), 960);
}

TEST_F(CameraTest, RayThroughScreenPointMeetsTheDragPlaneUnderIt) {
    Camera& cam = Make({0, 10, 0}, 4.8f);
    Ray ray = cam.ScreenPointToRay({370, 280});
    // Level plane at y = 0.5; the 5s in x and z merely pick a point on it. From the camera at y =
    // 10 the ray runs 9.5 down to meet it, at the x and z that this pixel had in the mapping test.
    Plane piecePlane = Plane::Through({0, 1, 0}, {5, 0.5f, 5});
    float enter = 0;
    ASSERT_TRUE(piecePlane.Raycast(ray, enter));
    EXPECT_NEAR(enter, 9.5f, 1e-4);
    Vec3 h = ray.At(enter);
    EXPECT_NEAR(h.x, 1, 1e-4);
    EXPECT_NEAR(h.y, 0.5f, 1e-5);
    EXPECT_NEAR(h.z, 2, 1e-4);

    // A vertical plane runs along the ray: no hit. A plane above the camera lies behind it: no hit.
    EXPECT_FALSE(Plane::Through({1, 0, 0}, {0, 0, 0}).Raycast(ray, enter));
    EXPECT_FALSE(Plane::Through({0, 1, 0}, {0, 12, 0}).Raycast(ray, enter));
}

TEST_F(CameraTest, MainIsTheChosenCameraElseTheFirstEnabled) {
    EXPECT_EQ(E().MainCamera(), nullptr);
    Camera& first = Make({0, 10, 0}, 5);
    Camera& second = Make({0, 10, 0}, 5);
    EXPECT_EQ(E().MainCamera(), &first);
    E().SetMainCamera(&second);
    EXPECT_EQ(E().MainCamera(), &second);
    // Disabling the chosen camera hands over to the first enabled one but does not forget the
    // choice, so enabling it again brings it back.
    second.SetEnabled(false);
    EXPECT_EQ(E().MainCamera(), &first);
    second.SetEnabled(true);
    EXPECT_EQ(E().MainCamera(), &second);
    E().SetMainCamera(nullptr);
    // With no choice set, the first camera would win; an inactive object rules its camera out just
    // as disabling the camera does.
    first.Object().SetActive(false);
    EXPECT_EQ(E().MainCamera(), &second);
    second.Object().Destroy();
    // The first camera's object is still inactive, so once the second is gone no candidate
    // remains.
    Step();
    EXPECT_EQ(E().MainCamera(), nullptr);
}

// Each engine picks among its own cameras: one made on another engine is never its main camera.
TEST_F(CameraTest, EachEngineHasAMainCameraOfItsOwn) {
    Camera& mine = Make({0, 10, 0}, 5);
    Engine::Options o;
    o.SettingsInMemory = true;
    Engine other(o);
    EXPECT_EQ(other.MainCamera(), nullptr);
    auto& theirs = other.CreateObject("cam").AddComponent<Camera>();
    EXPECT_EQ(other.MainCamera(), &theirs);
    EXPECT_EQ(E().MainCamera(), &mine);
    // Choosing on one engine and clearing the choice on the other must not reach across.
    other.SetMainCamera(&theirs);
    E().SetMainCamera(nullptr);
    EXPECT_EQ(E().MainCamera(), &mine);
}

TEST_F(CameraTest, OrthoSizeTweenReachesItsEndAndDiesWithTheCamera) {
    Camera& cam = Make({0, 10, 0}, 7);
    TweenOrthoSize(E().Tweens(), cam, 4, 0.3f).SetEase(Ease::Linear);
    // A third of the way from 7 to 4 on a linear ease is 7 - 3 * 0.1 / 0.3 = 6. The next step
    // passes the end at 0.3, and the size must stop at 4 without overshooting.
    StepSeconds(0.1);
    EXPECT_NEAR(cam.OrthographicSize, 6, 1e-3);
    StepSeconds(0.3);
    EXPECT_FLOAT_EQ(cam.OrthographicSize, 4);

    TweenOrthoSize(E().Tweens(), cam, 10, 1);
    // The camera goes while its one-second tween has barely begun, so the tween must end because
    // its target is gone and not because its time ran out.
    cam.Object().Destroy();
    Step(2);
    EXPECT_EQ(E().Tweens().ActiveCount(), 0);
}

}  // namespace
