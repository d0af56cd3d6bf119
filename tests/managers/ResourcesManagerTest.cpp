// The reward fly-out (icon counts, arrival timing and state, a full pool paying at once, pool sharing,
// missing parts, scene changes, drawing over the game's interface) and the purse operation it pays into.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InterfacePass.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiRect.h"
#include "game/Agent.h"
#include "game/AgentData.h"
#include "game/GameScenes.h"
#include "managers/AgentManager.h"
#include "managers/GameManager.h"
#include "managers/PersistentObject.h"
#include "managers/ResourcesManager.h"
#include "support/EngineFixture.h"
#include "support/GameEngine.h"

using namespace engine;
using skerry::Agent;
using skerry::AgentData;
using skerry::AgentManager;
using skerry::AgentType;
using skerry::GameManager;
using skerry::ResourcesManager;

namespace {

constexpr float k_Step = 1.0f / 30;
// Frames of a whole flight at 30 frames a second, counting the frame the icon appears in.
constexpr int k_FlightFrames = 18;

Vec2 ScreenPoint(const SceneObject& o) {
    return FrameOf(o).ToScreen.Apply({0, 0});
}
float Distance(Vec2 a, Vec2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// A camera framing 100 pixels per world unit with world (0, 0, 0) at the screen's centre (270, 480),
// a game canvas with a counter whose pivot is at (270, 40), and the persistent object.
class ResourcesManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::SetSize(540, 960);
        Engine::Options o;
        o.AssetsRoot = SKERRY_TEST_ASSETS;
        o.SettingsDirectory = _dir.Path();
        _engine = std::make_unique<Engine>(o);
        _engine->RegisterScene("S", [](Engine& e) {
            SceneObject& cam = e.CreateObject("Camera");
            cam.SetPosition({0, 10, 0});
            cam.AddComponent<Camera>().OrthographicSize = 4.8f;
            SceneObject& canvas = e.CreateObject("Hud");
            canvas.AddComponent<engine::Canvas>();
            SceneObject& counter = canvas.CreateChild("Counter");
            auto& r = counter.AddComponent<UiRect>();
            r.SetAnchors({0.5f, 0}, {0.5f, 0});
            r.SetSize({100, 50});
            r.SetAnchoredPosition({0, 40});
            counter.AddComponent<Label>().Text = "0";
        });
        _engine->LoadScene("S");
        _engine->Instantiate(*skerry::MakePersistentObjectTemplate(*_engine));
        rm = ResourcesManager::s_Instance.Get();
        ASSERT_NE(rm, nullptr);
        _engine->Frame();  // the pool is made in the manager's first frame
    }
    void TearDown() override { _engine.reset(); }
    UiRect* Counter() const {
        SceneObject* hud = _engine->ActiveScene().FindRoot("Hud");
        return hud ? hud->Child(0)->GetComponent<UiRect>() : nullptr;
    }
    // A coin from world `from` to the counter, at half size, counting arrivals in `arrived`.
    void Show(int amount, Vec3 from, int& arrived, float delay = 0) {
        rm->ShowCoinResources(amount, Counter(), from, 0.5f, "", delay, [&arrived] { ++arrived; });
    }
    std::vector<Image*> InFlight() const {
        std::vector<Image*> out;
        for (auto& ref : ResourcesManager::rewardPool.Get())
            if (Image* i = ref.Get(); i && i->Object().ActiveSelf()) out.push_back(i);
        return out;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) _engine->Frame();
    }

    skerry_test::TempDir _dir;
    std::unique_ptr<Engine> _engine;
    ResourcesManager* rm = nullptr;
};

TEST_F(ResourcesManagerTest, TwentyFreeIconsOnTheManagersOwnCanvasAboveTheGame) {
    ASSERT_EQ(ResourcesManager::rewardPool.Get().size(), 20u);
    for (int i = 0; i < 20; ++i) {
        SceneObject& icon = ResourcesManager::rewardPool.Get()[static_cast<size_t>(i)]->Object();
        EXPECT_EQ(icon.Name(), "poolable" + std::to_string(i));
        EXPECT_FALSE(icon.ActiveSelf());
        EXPECT_EQ(icon.Parent(), &rm->Object());
        EXPECT_EQ(icon.GetScene(), &_engine->PersistentScene());
    }
    EXPECT_EQ(rm->Canvas->RenderCamera.Get(), _engine->MainCamera());
    EXPECT_GT(rm->Canvas->SortOrder,
              _engine->ActiveScene().FindRoot("Hud")->GetComponent<engine::Canvas>()->SortOrder);
}

TEST_F(ResourcesManagerTest, AmountGivesOneIconPerFrameAndOneCallPerIcon) {
    struct Case {
        int amount;
        int icons;
    };
    for (Case c : {Case{1, 1}, Case{5, 5}, Case{25, 20}, Case{0, 0}, Case{-3, 0}}) {
        SCOPED_TRACE(c.amount);
        int arrived = 0;
        Show(c.amount, {0, 0, 0}, arrived);
        EXPECT_TRUE(InFlight().empty());  // even a zero delay waits for the next frame
        std::set<Image*> before;
        int shown = 0;
        for (int f = 0; f < c.icons + k_FlightFrames + 2; ++f) {
            _engine->Frame();
            std::vector<Image*> now = InFlight();
            int fresh = 0;
            for (Image* i : now) fresh += before.count(i) == 0;
            EXPECT_EQ(fresh, f < c.icons ? 1 : 0) << "frame " << f;
            shown += fresh;
            before = std::set<Image*>(now.begin(), now.end());
        }
        EXPECT_EQ(shown, c.icons);
        EXPECT_EQ(arrived, c.icons);
        EXPECT_TRUE(InFlight().empty());
    }
}

TEST_F(ResourcesManagerTest, TheCallComesOnArrivalAfterSixTenthsOfASecondOfFlight) {
    int arrived = 0;
    double called = _engine->GetTime().GameTime();
    Show(1, {1, 0, -2}, arrived, 0.5f);
    while (InFlight().empty() && _engine->GetTime().GameTime() < 2) _engine->Frame();
    // The delay is game time: the icon appears in the first frame at least 0.5 s later.
    double appeared = _engine->GetTime().GameTime();
    EXPECT_GE(appeared - called, 0.5 - 1e-4);
    EXPECT_LT(appeared - called, 0.5 + k_Step);
    ASSERT_EQ(InFlight().size(), 1u);
    Image* icon = InFlight().front();
    EXPECT_LT(Distance(ScreenPoint(icon->Object()), {370, 680}), 61);  // within 0.6 units of world (1, 0, -2)

    int arrivedFrame = -1;
    for (int f = 2; f <= k_FlightFrames + 3; ++f) {
        int before = arrived;
        _engine->Frame();
        if (arrived != before) arrivedFrame = f;
    }
    EXPECT_EQ(arrived, 1);
    EXPECT_EQ(arrivedFrame, k_FlightFrames);
    EXPECT_FALSE(icon->Object().ActiveSelf());

    // What the arriving icon looks like when its call runs.
    Vec2 counter = ScreenPoint(Counter()->Object());
    int second = 0;
    rm->ShowCoinResources(1, Counter(), {-2, 0, 3}, 0.5f, "", 0, [&] {
        ++second;
        ASSERT_EQ(InFlight().size(), 1u);
        Image* i = InFlight().front();
        EXPECT_LT(Distance(ScreenPoint(i->Object()), counter), 0.01f);
        EXPECT_NEAR(i->Color.a, 0, 1e-5);
        EXPECT_NEAR(i->Object().LocalScale().x, 0.15f, 1e-5);
    });
    Frames(k_FlightFrames + 1);
    EXPECT_EQ(second, 1);
}

TEST_F(ResourcesManagerTest, BurstSpreadsTheIconsThenTheyShrinkAndFadeOnlyInTheLastQuarter) {
    int arrived = 0;
    Show(17, {0, 0, 0}, arrived);
    Frames(17);
    // Icon i appeared in frame i + 1 and is now 17 - i frames (of 1/30 s) into its 18-frame flight.
    auto icon = [](int i) { return ResourcesManager::rewardPool.Get()[static_cast<size_t>(i)].Get(); };
    std::set<int> octants;
    for (int i = 9; i < 17; ++i) {  // 1 to 8 frames old: bursting, swollen, opaque
        SceneObject& o = icon(i)->Object();
        ASSERT_TRUE(o.ActiveSelf());
        Vec2 p = ScreenPoint(o);
        EXPECT_LE(Distance(p, {270, 480}), 60.01f);
        EXPECT_GE(o.LocalScale().x, 0.5f - 1e-5f);
        EXPECT_FLOAT_EQ(icon(i)->Color.a, 1);
        octants.insert(static_cast<int>(std::floor(std::atan2(p.y - 480, p.x - 270) / 0.785398f)));
    }
    EXPECT_GE(octants.size(), 3u);  // not all the same way
    EXPECT_GT(icon(16)->Object().LocalScale().x, 0.5f);
    // 12 frames old (0.4 s): flying, not yet shrinking or fading.
    EXPECT_FLOAT_EQ(icon(5)->Color.a, 1);
    EXPECT_NEAR(icon(5)->Object().LocalScale().x, 0.5f, 1e-5);
    // 16 frames old (0.533 s): fading and shrinking.
    EXPECT_GT(icon(1)->Color.a, 0);
    EXPECT_LT(icon(1)->Color.a, 1);
    EXPECT_GT(icon(1)->Object().LocalScale().x, 0.15f);
    EXPECT_LT(icon(1)->Object().LocalScale().x, 0.5f);
    EXPECT_EQ(arrived, 0);
}

// A reward that finds every icon in flight is not lost: it is paid at once, with no icon of its own.
TEST_F(ResourcesManagerTest, AFullPoolPaysAtOnceWithoutAnIconThenLandedIconsAreReusedFresh) {
    int a = 0, b = 0, extra = 0;
    Show(10, {0, 0, 0}, a);
    Show(10, {0, 0, 0}, b);
    Frames(10);  // two a frame: all 20 icons in flight now
    ASSERT_EQ(InFlight().size(), 20u);
    Show(3, {0, 0, 0}, extra);
    _engine->Frame();
    EXPECT_EQ(extra, 1);
    EXPECT_EQ(a + b, 0);
    Frames(2);  // one a pause, each paid as it comes up
    EXPECT_EQ(extra, 3);
    EXPECT_EQ(InFlight().size(), 20u);
    Frames(k_FlightFrames + 10);
    EXPECT_EQ(a, 10);
    EXPECT_EQ(b, 10);
    EXPECT_EQ(extra, 3);
    EXPECT_TRUE(InFlight().empty());

    Image* reused = ResourcesManager::rewardPool.Get()[0].Get();
    EXPECT_NEAR(reused->Color.a, 0, 1e-5);
    EXPECT_NEAR(reused->Object().LocalScale().x, 0.15f, 1e-5);
    rm->ShowResources(nullptr, 1, Counter(), {}, 0.8f, "", 0, nullptr);
    _engine->Frame();
    ASSERT_TRUE(reused->Object().ActiveSelf());
    EXPECT_EQ(reused->GetSprite(), nullptr);
    EXPECT_FLOAT_EQ(reused->Color.a, 1);
    EXPECT_GE(reused->Object().LocalScale().x, 0.8f - 1e-5f);
    Frames(k_FlightFrames);
    EXPECT_FALSE(reused->Object().ActiveSelf());  // no callback given: it still lands and is freed
}

TEST_F(ResourcesManagerTest, MissingDestinationOrCameraShowsNothingAndPaysNothing) {
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        int arrived = 0;
        UiRect* counter = Counter();
        Camera* camera = _engine->MainCamera();
        if (c == 0) rm->ShowCoinResources(3, nullptr, {}, 0.5f, "", 0, [&] { ++arrived; });
        if (c == 1) {
            camera->SetEnabled(false);
            Show(3, {}, arrived);
        }
        if (c == 2) {
            // Gone after the icons were shown but before their flights start.
            Show(3, {}, arrived);
            Frames(3);
            EXPECT_EQ(InFlight().size(), 3u);
            counter->Object().Destroy();
        }
        Frames(k_FlightFrames + 3);
        EXPECT_EQ(arrived, 0);
        EXPECT_TRUE(InFlight().empty());
        camera->SetEnabled(true);
    }
}

TEST_F(ResourcesManagerTest, TheFlightHeadsForWhereTheDestinationIsWhenItStarts) {
    int arrived = 0;
    Vec2 landed;
    UiRect* counter = Counter();
    rm->ShowCoinResources(1, counter, {}, 0.5f, "", 0, [&] {
        landed = ScreenPoint(InFlight().front()->Object());
        ++arrived;
    });
    Frames(4);  // bursting
    counter->SetAnchoredPosition({-150, 300});
    Vec2 during = ScreenPoint(counter->Object());
    Frames(7);  // flying since frame 10
    counter->SetAnchoredPosition({150, 40});
    Frames(k_FlightFrames);
    ASSERT_EQ(arrived, 1);
    EXPECT_LT(Distance(landed, during), 0.01f);
}

TEST_F(ResourcesManagerTest, ALaterManagerKeepsTheFirstInstanceButAddsItsIconsToTheSharedPool) {
    _engine->Instantiate(*skerry::MakePersistentObjectTemplate(*_engine));
    EXPECT_EQ(ResourcesManager::s_Instance.Get(), rm);
    _engine->Frame();
    ASSERT_EQ(ResourcesManager::rewardPool.Get().size(), 40u);
    int a = 0, b = 0;
    Show(20, {}, a);
    Show(20, {}, b);
    size_t most = 0;
    for (int f = 0; f < 20 + k_FlightFrames; ++f) {
        _engine->Frame();
        most = std::max(most, InFlight().size());
    }
    // Two a frame for 20 frames: the later manager's icons carry what the first 20 cannot.
    EXPECT_GT(most, 20u);
    EXPECT_EQ(a, 20);
    EXPECT_EQ(b, 20);
}

TEST_F(ResourcesManagerTest, SceneChangeGivesTheCanvasTheNewCameraAndDropsIconsWhoseCounterWent) {
    int arrived = 0;
    Show(2, {}, arrived);
    Frames(2);
    Ref<Camera> old(_engine->MainCamera());
    _engine->LoadScene("S");  // outside a frame: at once
    Camera* now = _engine->MainCamera();
    ASSERT_NE(now, nullptr);
    EXPECT_FALSE(old);
    EXPECT_EQ(rm->Canvas->RenderCamera.Get(), now);
    EXPECT_EQ(ResourcesManager::s_Instance.Get(), rm);
    Frames(k_FlightFrames + 2);
    EXPECT_EQ(arrived, 0);
    EXPECT_TRUE(InFlight().empty());
    // The new scene's counter is paid as before.
    Show(1, {}, arrived);
    Frames(k_FlightFrames + 1);
    EXPECT_EQ(arrived, 1);
}

TEST_F(ResourcesManagerTest, IconsDrawOverAnOpaqueGameInterface) {
    SceneObject& cover = _engine->ActiveScene().FindRoot("Hud")->CreateChild("Cover");
    auto& r = cover.AddComponent<UiRect>();
    r.SetAnchors({0, 0}, {1, 1});
    r.SetSize({540, 960});
    cover.AddComponent<Image>().Color = {0.5f, 0.5f, 0.5f, 1};
    std::string error;
    auto target = OffscreenTarget::Create(540, 960, error);
    ASSERT_TRUE(target) << error;
    Renderer renderer(*_engine, target->Sdl(), {InterfaceDrawPass(*_engine)});

    int arrived = 0;
    Show(1, {0, 0, 0}, arrived);
    _engine->Frame();
    renderer.Render();
    // The coin's gold is where the icon is; grey elsewhere.
    Vec2 at = ScreenPoint(InFlight().front()->Object());
    Rgba8 centre = target->PixelAt(static_cast<int>(at.x), static_cast<int>(at.y));
    EXPECT_GT(centre.r, centre.b + 60) << int(centre.r) << "," << int(centre.g) << "," << int(centre.b);
    EXPECT_EQ(target->PixelAt(20, 900), (Rgba8{128, 128, 128, 255}));
}

// ---- the purse operation, in the real game scene

class GameManagerAddSoftCoinTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Options o;
        o.AssetsRoot = SKERRY_TEST_ASSETS;
        o.SettingsDirectory = _dir.Path();
        _engine = std::make_unique<Engine>(o);
        skerry::RegisterGame(*_engine);
        _engine->LoadScene(skerry::k_FirstScene);
        for (int i = 0; i < 15; ++i) _engine->Frame();  // the game has started with 30 coins
        gm = GameManager::s_Instance.Get();
        ASSERT_NE(gm, nullptr);
        ASSERT_EQ(gm->CoinLabel->Text, "30");
    }
    void TearDown() override { _engine.reset(); }
    std::vector<nlohmann::json> CoinEvents() const {
        std::vector<nlohmann::json> out;
        for (auto& e : _engine->GetReport().Events())
            if (e["kind"] == "coin") out.push_back(e);
        return out;
    }

    skerry_test::TempDir _dir;
    std::unique_ptr<Engine> _engine;
    GameManager* gm = nullptr;
};

TEST_F(GameManagerAddSoftCoinTest, ThePurseChangesAtOnceAndTheCounterCountsThereInHalfASecond) {
    struct Case {
        int qty;
        int total;
    };
    int shownBefore = 30;
    for (Case c : {Case{1, 31}, Case{-6, 25}}) {
        SCOPED_TRACE(c.qty);
        gm->AddSoftCoin(c.qty);
        EXPECT_EQ(GameManager::s_Player->SoftCoins, c.total);
        ASSERT_FALSE(CoinEvents().empty());
        EXPECT_EQ(CoinEvents().back()["qty"], c.qty);
        std::vector<int> shown;
        for (int f = 0; f < 15; ++f) {
            _engine->Frame();
            shown.push_back(std::stoi(gm->CoinLabel->Text));
        }
        EXPECT_EQ(shown.back(), c.total);
        // Never past the new total, never back towards the old one, and the end only at 0.5 s.
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_GE(shown[i], std::min(shownBefore, c.total));
            EXPECT_LE(shown[i], std::max(shownBefore, c.total));
            if (i > 0) {
                EXPECT_LE(std::abs(shown[i] - c.total), std::abs(shown[i - 1] - c.total));
            }
        }
        EXPECT_NE(shown[13], c.total);
        if (c.qty < -1) {
            EXPECT_TRUE(shown[5] != shownBefore && shown[5] != c.total);  // counts through the middle
        }
        shownBefore = c.total;
    }
    EXPECT_EQ(CoinEvents().size(), 2u);
}

TEST_F(GameManagerAddSoftCoinTest, AKilledEnemysCoinFliesToTheCounterAndIsPaidOnArrival) {
    ResourcesManager* rewards = ResourcesManager::s_Instance.Get();
    ASSERT_NE(rewards, nullptr);
    UiRect* counter = gm->CoinLabel->Object().GetComponent<UiRect>();
    GameManager* owner = gm;
    rewards->ShowResources(rewards->CoinSprite, 1, counter, {1.5f, 0, 2}, 0.5f, "", 0,
                           [owner] { owner->AddSoftCoin(1); });
    for (int f = 0; f < k_FlightFrames; ++f) {
        EXPECT_TRUE(CoinEvents().empty());
        EXPECT_EQ(GameManager::s_Player->SoftCoins, 30);
        _engine->Frame();
    }
    ASSERT_EQ(CoinEvents().size(), 1u);
    EXPECT_EQ(GameManager::s_Player->SoftCoins, 31);
    for (int f = 0; f < 15; ++f) _engine->Frame();
    EXPECT_EQ(gm->CoinLabel->Text, "31");
}

// More kills at once than there are icons: the first 20 coins fly and are paid on arrival, the rest are
// paid as soon as their icons would have been shown, and the counter counts to the full sum.
TEST_F(GameManagerAddSoftCoinTest, TwentyFiveKillsInOneFramePayTwentyFiveCoins) {
    AgentManager& agents = *AgentManager::s_Instance;
    std::vector<Agent*> enemies;
    for (int i = 0; i < 25; ++i)
        enemies.push_back(agents.Spawn(*AgentData::Find(AgentType::EnemyMelee1), false,
                                       {-1.5f + 0.15f * static_cast<float>(i), 0, 1}, false, false, false));
    for (int f = 0; f < 10; ++f) _engine->Frame();  // scaled in
    for (Agent* e : enemies) e->TakeDamage(1000);
    // A troop leaves 0.5 s after its death; its coin sets out the frame after.
    for (int f = 0; f < 15 + 1; ++f) _engine->Frame();
    EXPECT_EQ(GameManager::s_Player->SoftCoins, 30 + 5);
    int flying = 0;
    for (auto& ref : ResourcesManager::rewardPool.Get())
        if (Image* i = ref.Get(); i && i->Object().ActiveSelf()) ++flying;
    EXPECT_EQ(flying, 20);
    for (int f = 0; f < k_FlightFrames + 15; ++f) _engine->Frame();
    EXPECT_EQ(GameManager::s_Player->SoftCoins, 30 + 25);
    EXPECT_EQ(CoinEvents().size(), 25u);
    EXPECT_EQ(gm->CoinLabel->Text, "55");
}

}  // namespace
