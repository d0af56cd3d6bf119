// The game scene's game-over panel: victory or defeat, first result wins, unscaled opening,
// and a click on its button that reloads the game.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Settings.h"
#include "engine/input/Input.h"
#include "engine/ui/UiRect.h"
#include "game/GameScenes.h"
#include "managers/DeadEndWatch.h"
#include "managers/GameManager.h"
#include "support/EngineFixture.h"
#include "support/GameEngine.h"
#include "support/TextSize.h"
#include "ui/GameOverPanel.h"
#include "util/Atlas.h"

using namespace engine;
using skerry::GameManager;
using skerry::GameOverPanel;

namespace {

// Boots the whole game and opens the panel the game scene itself built, then checks it through
// what the player would see and through the engine's report of sounds and scene loads. A test
// calls Open, advances frames by hand and reads the panel's fields; the click test goes on through
// Input to the reload of the scene. Tests that loop over outcomes call TearDown and SetUp between
// cases, so each case has its own engine and an empty report. The panel's open flag and the map
// count are static, shared by every panel and not held by the engine. The wording of the line is
// tested alone, without an engine.
class GameOverPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        _engine = skerry_test::MakeGameEngine(_dir.Path());
        _input = std::make_unique<Input>(*_engine);
        Step(2);  // the persistent object with the sound manager is in place
        // Held as a Ref, not a bare pointer, so that a test can see it become empty when its scene
        // is unloaded.
        _panel = ScenePanel();
        ASSERT_TRUE(_panel);
    }
    void TearDown() override {
        // Input was built on the engine, so it goes first, while the engine still exists.
        _input.reset();
        _engine.reset();
        // isOpen is static: left set, it would keep every later panel shut.
    }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) _engine->Frame();
    }
    // The "sound" events with this name.
    std::vector<nlohmann::json> Sounds(const std::string& name) const {
        std::vector<nlohmann::json> out;
        for (auto& e : _engine->GetReport().Events())
            if (e["kind"] == "sound" && e["name"] == name) out.push_back(e);
        return out;
    }
    // Counts every load since the engine started, the first one included, so a test compares the
    // count before and after an action.
    int SceneLoads() const {
        int n = 0;
        for (auto& e : _engine->GetReport().Events())
            n += e["kind"] == "scene" && e["name"] == skerry::k_FirstScene;
        return n;
    }
    // The panel the game scene built and handed to the game controller.
    static GameOverPanel* ScenePanel() {
        GameManager* gm = GameManager::s_Instance.Get();
        // Null while there is no game controller, so SetUp and the reload test assert the result
        // before using it.
        return gm ? gm->GameOverPanel.Get() : nullptr;
    }
    // Valid only while the scene that built the panel is loaded; after a reload a test must ask
    // ScenePanel again.
    GameOverPanel& P() { return *_panel.Get(); }
    bool Shown(const Ref<UiRect>& element) { return element->Object().ActiveInHierarchy(); }

    // Declared before the engine, so it is destroyed after it; it also stays the same directory
    // when a test rebuilds the engine.
    skerry_test::TempDir _dir;
    std::unique_ptr<Engine> _engine;
    std::unique_ptr<Input> _input;
    Ref<GameOverPanel> _panel;
};

TEST_F(GameOverPanelTest, BuiltHiddenWithEveryFieldWired) {
    EXPECT_FALSE(P().Object().ActiveSelf());
    EXPECT_TRUE(P().CanvasGroup && P().Victory && P().Defeat && P().Top && P().CoinsClearText &&
                P().HomeText && P().HomeButton);
    // The caption sits on the button, which must not be scaled in through Top a second time.
    EXPECT_TRUE(P().HomeText->Object().IsUnder(P().HomeButton->Object()));
    EXPECT_FALSE(P().HomeButton->Object().IsUnder(*P().Top));
}

// What one result must show and play, with the other result's sound, which must stay silent.
struct Outcome {
    bool win;
    const char* caption;
    const char* sound;
    const char* otherSound;
};

TEST_F(GameOverPanelTest, OpenShowsOneOutcomeCaptionsTheButtonAndPlaysItsSoundQuietly) {
    for (const Outcome& c :
         {Outcome{true, "Continue", "victory", "defeat"}, Outcome{false, "Retry", "defeat", "victory"}}) {
        SCOPED_TRACE(c.caption);
        TearDown();
        SetUp();
        P().HomeButton->AddListener([] {});  // wired beforehand: Open replaces it
        P().Open(c.win);
        EXPECT_TRUE(GameOverPanel::isOpen);
        EXPECT_TRUE(P().Object().ActiveInHierarchy());
        EXPECT_EQ(Shown(P().Victory), c.win);
        EXPECT_EQ(Shown(P().Defeat), !c.win);
        EXPECT_EQ(P().HomeText->Text, c.caption);
        // Had Open added its listener to the one above, the count would be 2.
        EXPECT_EQ(P().HomeButton->ListenerCount(), 1);
        auto played = Sounds(c.sound);
        ASSERT_EQ(played.size(), 1u);
        EXPECT_FLOAT_EQ(played[0]["volume"].get<float>(), 0.2f);
        EXPECT_FLOAT_EQ(played[0]["pitch"].get<float>(), 1.0f);
        EXPECT_TRUE(Sounds(c.otherSound).empty());
    }
}

// Every line the panel can show lies inside its box, the longest best run and every dead-end reason
// included, and so do the button's captions; the line's box lies inside the plate's dashed frame.
TEST_F(GameOverPanelTest, EveryLineAndCaptionItShowsFitsItsBox) {
    // A null reason on a defeat gives the best-run line; on a win the line comes from mapCount.
    struct Case {
        bool win;
        const char* reason;
        int bestRun;
        int mapCount;
    };
    // The runs 0, 1 and 2 take the three wordings, and 9999 is the longest number shown without a
    // plus. For wins the island shown is mapCount + 2, so 98 gives 100 and 9997 gives 9999; at
    // 2147483647 a plain int addition would overflow.
    std::vector<Case> cases = {{false, nullptr, 0, 0},    {false, nullptr, 1, 0},
                               {false, nullptr, 2, 0},    {false, nullptr, 12, 0},
                               {false, nullptr, 9999, 0}, {false, nullptr, 2147483647, 0},
                               {true, nullptr, 0, 0},     {true, nullptr, 0, 98},
                               {true, nullptr, 0, 9997},  {true, nullptr, 0, 2147483647}};
    for (const char* reason : {skerry::DeadEndWatch::k_NoIslandInReach,
                               skerry::DeadEndWatch::k_NoIslandReached, skerry::DeadEndWatch::k_EmptyIslands,
                               skerry::DeadEndWatch::k_NoRoom, skerry::DeadEndWatch::k_NotEnoughCoins})
        cases.push_back({false, reason, 0, 0});
    for (const Case& c : cases) {
        // One panel serves all the cases, and Open does nothing while the flag is set.
        GameOverPanel::isOpen = false;
        // Open is not given the best run or the map count, so both must be in place before the
        // call.
        _engine->GetSettings().SetInt(GameManager::k_BestRunKey, c.bestRun);
        GameManager::s_MapCount = c.mapCount;
        P().Open(c.win, c.reason);
        EXPECT_TRUE(skerry_test::FitsItsBox(*_engine, *P().CoinsClearText));
        EXPECT_TRUE(skerry_test::FitsItsBox(*_engine, *P().HomeText));
    }
    // The last case's reason is showing, so the later calls to Open did replace the line and the
    // fits above were not measured on the first text again.
    EXPECT_EQ(P().CoinsClearText->Text, skerry::DeadEndWatch::k_NotEnoughCoins);

    Step(15);  // scaled in
    // Takes the least and greatest of the four corners, so the result doesn't depend on their
    // order.
    auto corners = [](const Ref<UiRect>& r, Vec2& lo, Vec2& hi) {
        std::array<Vec2, 4> c = r->WorldCorners();
        lo = hi = c[0];
        for (Vec2 p : c) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
    };
    Vec2 plateLo, plateHi, lineLo, lineHi;
    corners(P().Top->GetComponent<UiRect>(), plateLo, plateHi);
    corners(P().CoinsClearText->Object().GetComponent<UiRect>(), lineLo, lineHi);
    // Full width shows that the scale-in has ended; at a smaller scale the frame insets below
    // would not compare.
    EXPECT_NEAR(plateHi.x - plateLo.x, GameOverPanel::k_PlateSize.x, 0.5f);
    EXPECT_GE(lineLo.x, plateLo.x + GameOverPanel::k_FrameInset.x);
    EXPECT_LE(lineHi.x, plateHi.x - GameOverPanel::k_FrameInset.x);
    EXPECT_GE(lineLo.y, plateLo.y + GameOverPanel::k_FrameInset.y);
    EXPECT_LE(lineHi.y, plateHi.y - GameOverPanel::k_FrameInset.y);
}

TEST(GameOverPanelLineTest, SaysTheNextIslandTheReasonOrTheBestRun) {
    struct Case {
        bool win;
        const char* reason;
        int mapCount;
        int bestRun;
        const char* line;
    };
    // A win ignores the reason, and a given reason comes before the best run of 7. Map count 9998
    // would make island 10000, so it is cut to 9999+, as is a run of 10000.
    const Case cases[] = {
        {true, nullptr, 0, 5, "Island 2 awaits"},
        {true, "ignored", 9997, 0, "Island 9999 awaits"},
        {true, nullptr, 9998, 0, "Island 9999+ awaits"},
        {false, "No room for a piece", 3, 7, "No room for a piece"},
        {false, nullptr, 0, 0, "No island won yet"},
        {false, nullptr, 0, 1, "Best run: 1 island won"},
        {false, nullptr, 0, 12, "Best run: 12 islands won"},
        {false, nullptr, 0, 10000, "Best run: 9999+ islands won"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameOverPanel::Line(c.win, c.reason, c.mapCount, c.bestRun), c.line) << c.line;
}

TEST_F(GameOverPanelTest, ASecondOpenInTheSameGameIsIgnored) {
    for (bool first : {false, true}) {
        SCOPED_TRACE(first ? "victory first" : "defeat first");
        TearDown();
        SetUp();
        P().Open(first);
        // Three frames leave the first opening still under way when the second call comes.
        Step(3);
        P().Open(!first);
        Step(12);
        EXPECT_EQ(Shown(P().Victory), first);
        EXPECT_EQ(Shown(P().Defeat), !first);
        EXPECT_EQ(P().HomeText->Text, first ? "Continue" : "Retry");
        EXPECT_EQ(Sounds("victory").size(), first ? 1u : 0u);
        EXPECT_EQ(Sounds("defeat").size(), first ? 0u : 1u);
        // A re-run of the opening would have started the fade and the scale-in over again.
        EXPECT_FLOAT_EQ(P().CanvasGroup->Alpha, 1.0f);
        EXPECT_EQ(P().HomeButton->ListenerCount(), 1);
    }
}

TEST_F(GameOverPanelTest, FadesAndScalesInOverAThirdOfASecondWhileTheGameIsFrozen) {
    _engine->GetTime().SetTimeScale(0);
    P().Open(true);
    SceneObject& top = *P().Top;
    SceneObject& button = P().HomeButton->Object();
    // No frame has run yet, so Open itself must set the starting pose, or the panel would flash at
    // full size.
    EXPECT_EQ(top.LocalScale().x, 0.0f);
    EXPECT_EQ(button.LocalScale().x, 0.0f);
    EXPECT_EQ(P().CanvasGroup->Alpha, 0.0f);

    Step(3);  // 0.1 s: all three under way together
    // With game time stopped, any progress here must come from unscaled time.
    for (float v : {top.LocalScale().x, button.LocalScale().y, P().CanvasGroup->Alpha}) {
        EXPECT_GT(v, 0.1f);
        EXPECT_LT(v, 0.9f);
    }
    Step(6);  // 0.3 s
    EXPECT_FLOAT_EQ(top.LocalScale().y, 1.0f);
    EXPECT_FLOAT_EQ(button.LocalScale().x, 1.0f);
    EXPECT_FLOAT_EQ(P().CanvasGroup->Alpha, 1.0f);
    EXPECT_EQ(_engine->GetTime().TimeScale(), 0.0f);
}

TEST_F(GameOverPanelTest, PressingTheButtonPlaysItsSoundClearsTheFlagAndReloadsTheGame) {
    _engine->GetTime().SetTimeScale(0);
    P().Open(false);
    // The button starts at scale zero, so it has to grow before it has an area to press.
    Step(10);
    int loadsBefore = SceneLoads();
    // A real press and release at the middle of the button, through the interface's picking.
    std::array<Vec2, 4> corners = P().HomeButton->Object().GetComponent<UiRect>()->WorldCorners();
    // Corners 0 and 2 are opposite, so their mean is the centre.
    Vec2 middle = (corners[0] + corners[2]) * 0.5f;
    _input->PointerDown(middle);
    // Press and release fall in separate frames, so that the interface handles each in turn.
    Step(1);
    _input->PointerUp(middle);
    Step(1);

    auto pressed = Sounds("Button_Press");
    ASSERT_EQ(pressed.size(), 1u);
    EXPECT_FLOAT_EQ(pressed[0]["volume"].get<float>(), 1.0f);
    EXPECT_FLOAT_EQ(pressed[0]["pitch"].get<float>(), 1.0f);
    EXPECT_FALSE(GameOverPanel::isOpen);
    EXPECT_EQ(SceneLoads(), loadsBefore + 1);
    EXPECT_FALSE(_panel);  // gone with the old scene
    // The test froze time at 0, so the reload must have set it back, or the next game would start
    // frozen.
    EXPECT_EQ(_engine->GetTime().TimeScale(), 1.0f);

    // The next game's panel opens again.
    GameOverPanel* next = ScenePanel();
    ASSERT_TRUE(next);
    next->Open(true);
    EXPECT_TRUE(next->Object().ActiveInHierarchy());
    EXPECT_EQ(next->HomeText->Text, "Continue");
}

}  // namespace
