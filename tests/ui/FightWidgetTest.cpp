// The fight banner: its timeline in game time, the callback's moment, restarts and the brightening, and
// its play in the game each time a revealed island starts a fight; the counts of a fight's two sides.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include "engine/Engine.h"
#include "engine/render/ShaderParams.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InterfacePass.h"
#include "engine/ui/UiRect.h"
#include "game/Piece.h"
#include "game/PieceTemplate.h"

#include "managers/AgentManager.h"
#include "managers/GameManager.h"
#include "managers/PersistentObject.h"
#include "support/EngineFixture.h"
#include "support/GameEngine.h"
#include "support/RunProgram.h"
#include "support/SeaMap.h"
#include "ui/FightCounts.h"
#include "ui/FightWidget.h"
#include "util/Atlas.h"

using namespace engine;
using skerry::FightWidget;
using skerry::GameManager;
using skerry::GameState;
using skerry::TileContents;
using skerry::TileType;

namespace {

class FightWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        _engine = skerry_test::MakeGameEngine(_dir.Path(), 1, false);
        _engine->RegisterScene("S", [](Engine&) {});
        _engine->LoadScene("S");
        // The real persistent object, for its sound manager and the generated clips.
        _engine->Instantiate(*skerry::MakePersistentObjectTemplate(*_engine));
        SceneObject& canvas = _engine->CreateObject("Canvas");
        canvas.AddComponent<Canvas>();
        _widget = &skerry::BuildFightWidget(canvas);
        _original = _widget->fightImage->GetMaterial().get();
    }
    void TearDown() override { _engine.reset(); }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) _engine->Frame();
    }
    // A callback that counts its calls and notes the real time of the last one.
    std::function<void()> Counter(int& calls, double& at) {
        return [this, &calls, &at] {
            ++calls;
            at = _engine->GetTime().RealTime();
        };
    }
    std::vector<nlohmann::json> Swoops() const {
        std::vector<nlohmann::json> out;
        for (auto& e : _engine->GetReport().Events())
            if (e["kind"] == "sound" && e["name"] == "swoop") out.push_back(e);
        return out;
    }
    FightWidget& W() { return *_widget.Get(); }
    SceneObject& Banner() { return W().fightImage->Object(); }
    float Brightness() { return W().fightImageMaterial->GetFloat(k_Brightness, -1); }
    float Tilt() {
        float z = Banner().LocalRotation().EulerAngles().z;
        return z > 180 ? z - 360 : z;
    }
    void ExpectHiddenPose() {
        EXPECT_EQ(Banner().LocalScale().x, 0.0f);
        EXPECT_EQ(Banner().LocalScale().y, 0.0f);
        EXPECT_EQ(W().fightImage->Color, (Rgba{1, 1, 1, 0}));
        EXPECT_EQ(Banner().GetComponent<UiRect>()->AnchoredPosition(), (Vec2{0, 0}));
        EXPECT_NEAR(Tilt(), 7.0f, 1e-3f);
        EXPECT_EQ(Brightness(), 0.0f);
    }
    // The brightness the interface pass hands the renderer for the banner, or -1 if it is not drawn.
    float DrawnBrightness() {
        std::vector<DrawCommand> commands;
        CollectInterface(*_engine, commands);
        for (auto& c : commands)
            if (c.Tex == W().fightImage->GetSprite()->GetTexture()) return c.Brightness;
        return -1;
    }

    skerry_test::TempDir _dir;
    std::unique_ptr<Engine> _engine;
    Ref<FightWidget> _widget;
    const Material* _original = nullptr;
};

TEST_F(FightWidgetTest, BuiltHiddenAndLetsThePointerThrough) {
    EXPECT_FALSE(W().Object().ActiveSelf());
    ASSERT_TRUE(W().fightImage);
    EXPECT_FALSE(W().fightImage->RaycastTarget);
    EXPECT_FALSE(W().fightImageMaterial);  // made on first use
}

TEST_F(FightWidgetTest, InitGivesTheBannerItsOwnMaterialInTheHiddenPose) {
    W().Init();
    ASSERT_TRUE(W().fightImageMaterial);
    EXPECT_NE(W().fightImageMaterial.get(), _original);
    EXPECT_EQ(W().fightImage->GetMaterial(), W().fightImageMaterial);
    ExpectHiddenPose();
}

TEST_F(FightWidgetTest, PlaysInSwoopsHoldsThenStreaksAwayAndCallsBackOnceAtTheEnd) {
    struct Case {
        float wait;
        int endFrame;  // 1.3 s + wait at 30 frames a second
    };
    for (const Case& c : {Case{1, 69}, Case{0.5f, 54}}) {
        SCOPED_TRACE(c.wait);
        TearDown();
        SetUp();
        int calls = 0;
        double at = -1;
        double start = _engine->GetTime().RealTime();
        W().Animate(c.wait, Counter(calls, at));
        EXPECT_TRUE(W().Object().ActiveSelf());
        ExpectHiddenPose();

        Step(14);  // the start delay has not passed
        EXPECT_TRUE(Swoops().empty());
        EXPECT_EQ(Banner().LocalScale().x, 0.0f);
        Step(1);  // 0.5 s
        auto swoop = Swoops();
        ASSERT_EQ(swoop.size(), 1u);
        EXPECT_FLOAT_EQ(swoop[0]["volume"].get<float>(), 1.0f);
        EXPECT_FLOAT_EQ(swoop[0]["pitch"].get<float>(), 0.8f);
        // Over the next half second it pops in past full size and shakes about its anchor.
        float biggest = 0, farthest = 0;
        for (int i = 0; i < 15; ++i) {
            Step(1);
            Vec2 p = Banner().GetComponent<UiRect>()->AnchoredPosition();
            biggest = std::max(biggest, Banner().LocalScale().x);
            farthest = std::max(farthest, std::hypot(p.x, p.y));
        }
        EXPECT_GT(biggest, 1.05f);
        EXPECT_GT(farthest, 5.0f);
        EXPECT_LE(farthest, 30 * std::sqrt(2.0f) + 1e-3f);
        // 1.0 s: in, and settled back at the anchor.
        EXPECT_EQ(Banner().LocalScale(), (Vec3{1, 1, 1}));
        EXPECT_EQ(W().fightImage->Color, Rgba::White());
        EXPECT_EQ(Banner().GetComponent<UiRect>()->AnchoredPosition(), (Vec2{0, 0}));
        EXPECT_EQ(Brightness(), 0.0f);
        EXPECT_NEAR(Tilt(), 7.0f, 1e-3f);

        int leave = 30 + static_cast<int>(c.wait * 30);
        Step(leave - 30 + 3);  // 0.1 s into the leaving: fully bright, still visible
        EXPECT_FLOAT_EQ(Brightness(), 1.0f);
        EXPECT_NEAR(DrawnBrightness(), 1.0f, 1e-6f);
        Step(3);  // 0.2 s: flat and turned the other way
        EXPECT_FLOAT_EQ(Banner().LocalScale().y, 0.0f);
        EXPECT_NEAR(Tilt(), -3.0f, 1e-3f);
        EXPECT_GT(Banner().LocalScale().x, 1.0f);
        Step(c.endFrame - leave - 7);
        EXPECT_EQ(calls, 0);
        EXPECT_TRUE(W().Object().ActiveSelf());
        Step(1);
        EXPECT_EQ(calls, 1);
        EXPECT_NEAR(at - start, 1.3 + c.wait, 1e-4);
        EXPECT_FALSE(W().Object().ActiveSelf());
        EXPECT_FLOAT_EQ(Banner().LocalScale().x, 5.0f);
        EXPECT_EQ(W().fightImage->Color.a, 0.0f);
        Step(30);
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(FightWidgetTest, ASecondAnimateRestartsFromTheHiddenPoseAndDropsTheFirstCallback) {
    // Restart during the start delay, the shake, the hold, and the leaving.
    for (int restartFrame : {6, 20, 45, 63}) {
        SCOPED_TRACE(restartFrame);
        TearDown();
        SetUp();
        int first = 0, second = 0;
        double firstAt = -1, secondAt = -1;
        W().Animate(1, Counter(first, firstAt));
        Step(restartFrame);
        double restart = _engine->GetTime().RealTime();
        W().Animate(1, Counter(second, secondAt));
        ExpectHiddenPose();
        Step(30);  // the new banner is fully in, whatever the old one would be doing now
        EXPECT_EQ(Banner().LocalScale(), (Vec3{1, 1, 1}));
        EXPECT_EQ(W().fightImage->Color.a, 1.0f);
        EXPECT_TRUE(W().Object().ActiveSelf());
        Step(60);
        EXPECT_EQ(first, 0);
        EXPECT_EQ(second, 1);
        EXPECT_NEAR(secondAt - restart, 2.3, 1e-4);
        EXPECT_FALSE(W().Object().ActiveSelf());
        // A first banner stopped before its delay never made its sound, nor came in at all.
        EXPECT_EQ(Swoops().size(), restartFrame < 15 ? 1u : 2u);
        int banners = 0;
        for (auto& e : _engine->GetReport().Events()) banners += e["kind"] == "banner";
        EXPECT_EQ(banners, restartFrame < 15 ? 1 : 2);
    }
}

TEST_F(FightWidgetTest, RunsInGameTimeSoAFrozenGameHoldsIt) {
    _engine->GetTime().SetTimeScale(0);
    W().Animate(0, nullptr);
    Step(60);
    EXPECT_TRUE(Swoops().empty());
    EXPECT_EQ(Banner().LocalScale().x, 0.0f);
    _engine->GetTime().SetTimeScale(1);
    Step(38);
    EXPECT_EQ(Swoops().size(), 1u);
    EXPECT_TRUE(W().Object().ActiveSelf());
    Step(1);  // with no hold the whole play lasts 1.3 s
    EXPECT_FALSE(W().Object().ActiveSelf());
}

TEST_F(FightWidgetTest, ACallbackThatStartsAnotherBannerKeepsItOnScreen) {
    int calls = 0;
    W().Animate(0, [&] {
        ++calls;
        W().Animate(0, nullptr);
    });
    Step(39);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(W().Object().ActiveSelf());
    ExpectHiddenPose();
    Step(39);
    EXPECT_FALSE(W().Object().ActiveSelf());
}

// ---- in the game: a drop reveals islands, and the banner comes with each fight they start

class FightBannerInGameTest : public skerry_test::SeaMapTest {
protected:
    int Count(const std::string& kind, const std::string& name = "") const {
        int n = 0;
        for (auto& e : _engine->GetReport().Events())
            n += e["kind"] == kind && (name.empty() || e["name"] == name);
        return n;
    }
    FightWidget& Banner() { return *GameManager::s_Instance->FightWidget; }
};

TEST_F(FightBannerInGameTest, EachFightARevealStartsPlaysTheBannerOnceAndNothingElseDoes) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::pair<int, int>, TileContents>> islands;
        std::pair<int, int> drop;
        bool fight;
    };
    using C = TileContents;
    const Case cases[] = {
        {"enemies", {{{2, 3}, C::enemies}}, {2, 2}, true},
        {"boss", {{{3, 5}, C::boss}}, {3, 4}, true},
        // Both fights start in the same frame: one banner.
        {"two enemy islands", {{{1, 3}, C::enemies}, {{3, 3}, C::enemies}}, {2, 3}, true},
        {"chest", {{{2, 3}, C::reward}}, {2, 2}, false},
        // The exit decides the game, and the fight revealed with it never starts.
        {"exit with enemies", {{{1, 3}, C::exit_l}, {{3, 3}, C::enemies}}, {2, 3}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        for (auto& [cell, contents] : c.islands) Set(cell.first, cell.second, TileType::hidden, contents, 4);
        Set(c.drop.first, c.drop.second - 1, TileType::land);
        Place(c.drop.first, c.drop.second);
        ASSERT_FALSE(Banner().Object().ActiveSelf());
        // The islands act 2.5 s after the drop, and a fight starts 2 s after that.
        int combatFrame = -1;
        for (int f = 1; f <= 30 * 5 && combatFrame < 0; ++f) {
            _engine->Frame();
            if (GameManager::s_GameState == GameState::Combat) combatFrame = f;
        }
        if (!c.fight) {
            for (int f = 0; f < 30 * 4; ++f) _engine->Frame();
            EXPECT_EQ(combatFrame, -1);
            EXPECT_EQ(Count("banner"), 0);
            EXPECT_EQ(Count("sound", "swoop"), 0);
            EXPECT_FALSE(Banner().Object().ActiveSelf());
            continue;
        }
        EXPECT_EQ(combatFrame, 135);
        EXPECT_TRUE(Banner().Object().ActiveSelf());  // started with the fight, still in its delay
        EXPECT_EQ(Count("banner"), 0);
        // It swoops in half a second into the fight and is gone 1.3 s plus its hold after it started
        // (to within the frame the fight starts in).
        int in = -1, gone = -1;
        for (int f = 1; f <= 90 && gone < 0; ++f) {
            _engine->Frame();
            if (in < 0 && Count("banner") > 0) in = f;
            if (!Banner().Object().ActiveSelf()) gone = f;
        }
        EXPECT_NEAR(in / 30.0, 0.5, 1 / 30.0 + 1e-6);
        EXPECT_NEAR(gone / 30.0, 1.3 + FightWidget::k_FightStartHold, 1 / 30.0 + 1e-6);
        EXPECT_EQ(gone - in, static_cast<int>(std::lround((0.8f + FightWidget::k_FightStartHold) * 30)));
        EXPECT_EQ(Count("sound", "swoop"), 1);
        EXPECT_EQ(Count("banner"), 1);
    }
}

}  // namespace

namespace {

// The number of listed troops of a side in a STATE that still stand (alive and not dying).
int StandingIn(const nlohmann::json& state, bool player) {
    int n = 0;
    for (const nlohmann::json& t : state["troops"])
        n += t["listed"].get<bool>() && t["isPlayer"].get<bool>() == player && t["health"].get<int>() > 0 &&
             t["state"] != "Die";
    return n;
}

// STATE "fight" holds the two sides' standing troops while a fight lasts and is null otherwise; the
// badges show the same numbers, and are hidden outside a fight.
TEST(FightCountsRunTest, TheReportAndTheBadgesCountTheStandingTroopsOfAFightOnly) {
    skerry_test::TempDir dir;
    auto script = dir.Path() / "fight.json";
    auto out = dir.Path() / "report.json";
    // A clone piece beside the start reaches two enemy islands; their fight starts at about 9.4 s and
    // troops fall from 9.9 s on.
    std::ofstream(script) << R"({"seed": 3, "seconds": 12, "actions": [
        {"at": 4.6, "place": {"slot": "B", "tile": [4, 1]}},
        {"at": 6.0, "snapshot": "explore"}, {"at": 9.6, "snapshot": "start"},
        {"at": 10.5, "snapshot": "mid"}, {"at": 11.3, "snapshot": "late"}]})";
    auto run = skerry_test::RunSkerry("--headless --script " + script.string() + " --out " + out.string());
    ASSERT_EQ(run.status, 0) << run.output;
    nlohmann::json r = nlohmann::json::parse(skerry_test::ReadAll(out));
    const nlohmann::json& explore = r["snapshots"]["explore"];
    EXPECT_EQ(explore["gameState"], "Explore");
    ASSERT_TRUE(explore.contains("fight"));
    EXPECT_TRUE(explore["fight"].is_null());
    std::set<int> enemies;
    for (const char* name : {"start", "mid", "late"}) {
        SCOPED_TRACE(name);
        const nlohmann::json& s = r["snapshots"][name];
        ASSERT_EQ(s["gameState"], "Combat");
        ASSERT_TRUE(s["fight"].is_object()) << s["fight"].dump();
        EXPECT_EQ(s["fight"]["player"], StandingIn(s, true));
        EXPECT_EQ(s["fight"]["enemies"], StandingIn(s, false));
        enemies.insert(s["fight"]["enemies"].get<int>());
    }
    EXPECT_GT(enemies.size(), 1u) << "enemies fell during the fight";
}

class FightCountsInGameTest : public FightBannerInGameTest {};

TEST_F(FightCountsInGameTest, TheBadgesShowTheCountsDuringAFightAndHideOtherwise) {
    Set(2, 3, TileType::hidden, TileContents::enemies, 2);
    Set(2, 1, TileType::land);
    skerry::FightCounts& counts = *skerry::FightCounts::s_Instance;
    ASSERT_TRUE(counts.Plate);
    _engine->Frame();
    EXPECT_FALSE(counts.Plate->ActiveSelf());
    Place(2, 2);
    for (int f = 0; f < 30 * 6 && GameManager::s_GameState != GameState::Combat; ++f) _engine->Frame();
    ASSERT_EQ(GameManager::s_GameState, GameState::Combat);
    // Every frame of the fight, to its end (bounded): the badges' numbers are the standing troops.
    std::set<std::string> shown;
    for (int f = 0; f < 30 * 60 && GameManager::s_GameState == GameState::Combat; ++f) {
        _engine->Frame();
        auto now = skerry::FightCounts::Counts();
        if (!now) break;
        ASSERT_TRUE(counts.Plate->ActiveInHierarchy()) << "frame " << f;
        ASSERT_EQ(counts.PlayerLabel->Text, std::to_string(now->first));
        ASSERT_EQ(counts.EnemyLabel->Text, std::to_string(now->second));
        ASSERT_EQ(now->second, skerry::AgentManager::s_Instance->Standing(false));
        shown.insert(counts.EnemyLabel->Text);
    }
    EXPECT_GT(shown.size(), 1u) << "the enemies' number went down as they fell";
    ASSERT_NE(GameManager::s_GameState, GameState::Combat);
    _engine->Frame();
    EXPECT_FALSE(skerry::FightCounts::Counts());
    EXPECT_FALSE(counts.Plate->ActiveSelf());
}

}  // namespace
