// The game controller's camera: back to the whole map, and the overview fitted to the screen's shape.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "managers/AgentManager.h"
#include "managers/GameManager.h"
#include "support/EngineFixture.h"
#include "support/GameEngine.h"

using namespace engine;
using skerry::Agent;
using skerry::AgentManager;
using skerry::GameManager;

namespace {

class GameManagerTest : public ::testing::Test {
protected:
    void SetUp() override { _engine = skerry_test::MakeGameEngine(_dir.Path(), 4); }
    void TearDown() override {
        _engine.reset();
        Screen::SetSize(Screen::k_DefaultWidth, Screen::k_DefaultHeight);
    }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) _engine->Frame();
    }
    static Camera& Cam() { return *GameManager::s_MainCamera; }
    static void ExpectNear(Vec3 got, Vec3 want, const std::string& what) {
        EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
        EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
        EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
    }

    skerry_test::TempDir _dir;
    std::unique_ptr<Engine> _engine;
};

TEST_F(GameManagerTest, ResetCameraShowsTheWholeMapAndBringsListedTroopsBackToFullSize) {
    for (int i = 0; i < 300 && GameManager::s_GameState != skerry::GameState::Explore; ++i) _engine->Frame();
    ASSERT_EQ(GameManager::s_GameState, skerry::GameState::Explore);
    Step(90);  // the unloaded troops have reached the start and stand still
    AgentManager& agents = *AgentManager::s_Instance;
    ASSERT_GE(agents.Agents.size(), 2u);
    Agent& facingLeft = *agents.Agents[0];
    Agent& growing = *agents.Agents[1];
    // A troop waiting on the shop's spawn piece is not listed and keeps its size.
    Agent* waiting = nullptr;
    for (Agent* a : GameManager::s_Instance->ShopPieceAParent->GetComponentsInChildren<Agent>())
        if (!waiting) waiting = a;
    ASSERT_NE(waiting, nullptr);
    Vec3 waitingScale = waiting->Object().LocalScale();

    // As a close-up of a fight leaves them: camera zoomed in off centre, troops at half size.
    Cam().Object().SetPosition({1.5f, 10, 2});
    Cam().OrthographicSize = 2;
    facingLeft.Object().SetLocalScale({-0.1f, 0.1f, 0.1f});
    facingLeft.FacingDirection = -1;
    // Still growing in (scale 0): the side comes from where it faces, not from the scale's sign.
    growing.Object().SetLocalScale({0, 0, 0});
    growing.FacingDirection = -1;

    GameManager::s_Instance->ResetCamera();
    Step(1);
    EXPECT_GT(Cam().OrthographicSize, 2.0f);
    EXPECT_LT(Cam().OrthographicSize, 7.0f) << "takes 0.3 s";
    Step(10);
    ExpectNear(Cam().Object().Position(), {0, 10, 0}, "camera");
    EXPECT_NEAR(Cam().OrthographicSize, 7.0f, 1e-4f);
    float s = facingLeft.Data.Scale * 0.4f;
    ExpectNear(facingLeft.Object().LocalScale(), {-s, s, s}, "keeps facing +x");
    float g = growing.Data.Scale * 0.4f;
    ExpectNear(growing.Object().LocalScale(), {-g, g, g}, "from nothing, to the side it faces");
    ExpectNear(waiting->Object().LocalScale(), waitingScale, "waiting troop");
}

TEST_F(GameManagerTest, ResetCameraWithNoTroopsMovesOnlyTheCamera) {
    Step(15);  // the map is up; the ship has not unloaded anyone yet
    ASSERT_TRUE(AgentManager::s_Instance->Agents.empty());
    Cam().Object().SetPosition({-2, 10, 3});
    Cam().OrthographicSize = 1;
    GameManager::s_Instance->ResetCamera();
    Step(10);
    ExpectNear(Cam().Object().Position(), {0, 10, 0}, "camera");
    EXPECT_NEAR(Cam().OrthographicSize, 7.0f, 1e-4f);
}

TEST_F(GameManagerTest, SetAspectRatioFitsTheOverviewToTheScreenShape) {
    Step(1);
    struct Case {
        int width, height;
        float ortho;
    };
    const Case cases[] = {
        {1536, 2048, 5.683642f},  // 3:4, between tablet and tall phone
        {1080, 1920, 8.247299f},  // 9:16
        {1080, 3000, 11.0f},      // taller than the tallest phone: no wider than it
        {800, 1000, 5.0f},        // exactly the tablet's 0.8
        {1000, 1000, 5.0f},       // square
        {540, 960, 8.247299f},    // the default view
    };
    for (const Case& c : cases) {
        Screen::SetSize(c.width, c.height);
        Cam().Object().SetPosition({1, 10, -2});
        Cam().OrthographicSize = 3;
        GameManager::s_Instance->SetAspectRatio();
        std::string what = std::to_string(c.width) + " x " + std::to_string(c.height);
        EXPECT_NEAR(Cam().OrthographicSize, c.ortho, 1e-4f) << what;
        ExpectNear(Cam().Object().Position(), {0, 10, 0}, what + ": at once");
    }
}

}  // namespace
