// The effects manager: pools per kind, reuse of finished copies, growth, one manager, scene changes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/ParticleEffect.h"
#include "engine/render/Camera.h"
#include "managers/FXManager.h"
#include "managers/PersistentObject.h"
#include "support/EngineFixture.h"
#include "support/GameEngine.h"

using namespace engine;
using skerry::FXManager;
using skerry_test::TempDir;

namespace {

// Runs the effects manager on a real engine with a bare scene that holds only a camera. SetUp
// loads that scene, instantiates the persistent object and takes the manager from its static
// instance; the tests then call its effect methods, step frames, and read its pools and the
// engine's report directly. The manager outlives a scene load, so the same pointer serves a whole
// test.
class FXManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        _engine = skerry_test::MakeGameEngine(_config.Path(), 1, false);
        _engine->RegisterScene("S", [](Engine& e) {
            SceneObject& cam = e.CreateObject("Camera");
            cam.AddComponent<Camera>();
        });
        _engine->LoadScene("S");
        _engine->Instantiate(*skerry::MakePersistentObjectTemplate(*_engine));
        fx = FXManager::s_Instance.Get();
        ASSERT_NE(fx, nullptr);
    }
    void TearDown() override { _engine.reset(); }
    void StepSeconds(double s) {
        // Adding 0.5 rounds to the nearest frame at 30 a second, so a product just under a whole
        // number loses no frame: 2 seconds gives 60.
        for (int i = 0; i < static_cast<int>(s * 30 + 0.5); ++i) _engine->Frame();
    }
    int FxEvents() const {
        int n = 0;
        for (auto& e : _engine->GetReport().Events()) n += e["kind"] == "fx";
        return n;
    }

    // Declared before the engine so that it is destroyed after it; the engine is given this path.
    TempDir _config;
    std::unique_ptr<Engine> _engine;
    // Not owned: it belongs to the engine and dangles once TearDown has reset that.
    FXManager* fx = nullptr;
};

TEST_F(FXManagerTest, EachKindStartsWithFiveIdleCopiesInItsOwnContainer) {
    for (auto* list :
         {&fx->_deathList, &fx->_fireExplosionList, &fx->_upgradeList, &fx->_fusionList, &fx->_novaList}) {
        ASSERT_EQ(list->size(), 5u);
        for (auto& r : *list) EXPECT_FALSE(r->Object().ActiveSelf());
        EXPECT_EQ((*list)[0]->Object().Parent(), (*list)[4]->Object().Parent());
    }
    EXPECT_EQ(fx->_fxContainers.size(), 5u);
    EXPECT_NE(fx->_deathList[0]->Object().Parent(), fx->_novaList[0]->Object().Parent());
}

TEST_F(FXManagerTest, CallsTakeTheFirstIdleCopyAndFinishedCopiesComeBack) {
    fx->DieFX({1, 0, 2});
    EXPECT_TRUE(fx->_deathList[0]->Object().ActiveSelf());
    EXPECT_EQ(fx->_deathList[0]->Object().Position(), (Vec3{1, 0, 2}));
    fx->DieFX({3, 0, 0});
    EXPECT_TRUE(fx->_deathList[1]->Object().ActiveSelf());
    auto& last = _engine->GetReport().Events().back();
    EXPECT_EQ(last["kind"], "fx");
    EXPECT_EQ(last["name"], "DieFX");
    EXPECT_EQ(last["pos"], nlohmann::json::array({3.0, 0.0, 0.0}));
    StepSeconds(2);  // every effect finishes well within two seconds and switches itself off
    EXPECT_FALSE(fx->_deathList[0]->Object().ActiveSelf());
    // The fusion call draws on its own pool, so the death call after it still gets death copy 0.
    // Copy 1 staying idle shows that the search starts again from the front instead of carrying on
    // from the last copy used.
    fx->FusionFX({0, 0, 0});
    fx->DieFX({0, 0, 0});
    EXPECT_TRUE(fx->_deathList[0]->Object().ActiveSelf());
    EXPECT_FALSE(fx->_deathList[1]->Object().ActiveSelf());
    EXPECT_TRUE(fx->_fusionList[0]->Object().ActiveSelf());
}

TEST_F(FXManagerTest, SixOverlappingCallsGrowThePoolByOneInTheSameContainer) {
    // No frame runs between the calls, so no copy can finish: calls 0 to 4 use up the five copies,
    // and call 5 has to add one at index 5.
    for (int i = 0; i < 6; ++i) fx->DieFX({0, 0, static_cast<float>(i)});
    ASSERT_EQ(fx->_deathList.size(), 6u);
    EXPECT_EQ(fx->_deathList[5]->Object().Parent(), fx->_deathList[0]->Object().Parent());
    EXPECT_TRUE(fx->_deathList[5]->Object().ActiveSelf());
    EXPECT_EQ(FxEvents(), 6);
    fx->FireExplosionFX({0, 0, 0});
    fx->UpgradeFX({0, 0, 0});
    fx->CreateFX({0, 0, 0});
    // Six death effects plus one of each of the three others: each call reports one event, whether
    // or not its pool had to grow.
    EXPECT_EQ(FxEvents(), 9);
}

TEST_F(FXManagerTest, ASecondManagerBuildsNothing) {
    _engine->Instantiate(*skerry::MakePersistentObjectTemplate(*_engine));
    EXPECT_EQ(FXManager::s_Instance.Get(), fx);
    int managers = 0;
    for (int i = 0; i < _engine->PersistentScene().RootCount(); ++i)
        for (FXManager* m : _engine->PersistentScene().Root(i)->GetComponentsInChildren<FXManager>(true)) {
            ++managers;
            if (m != fx) {
                EXPECT_TRUE(m->_deathList.empty());
            }
        }
    EXPECT_EQ(managers, 2);
}

TEST_F(FXManagerTest, SceneChangeRebindsTheCanvasAndResetsScales) {
    fx->DieFX({0, 0, 0});
    // An odd scale on a playing copy, so that the reset after the load can be seen.
    fx->_deathList[0]->Object().SetLocalScale({3, 3, 3});
    _engine->LoadScene("S");  // outside a frame: at once
    Camera* main = _engine->MainCamera();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(fx->canvas->RenderCamera.Get(), main);
    EXPECT_FLOAT_EQ(fx->canvas->PlaneDistance, 1);
    EXPECT_EQ(fx->_deathList[0]->Object().LocalScale(), (Vec3{1, 1, 1}));
    EXPECT_TRUE(fx->_deathList[0]->Object().ActiveSelf());  // a playing effect survives the load
}

}  // namespace
