// The hover card: a troop's kind, health and attack, or an enemy island's skulls, under a hovering mouse
// or a finger held still; nothing while a button is held or over the sea.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiRect.h"
#include "game/Agent.h"
#include "managers/AgentManager.h"
#include "support/EngineFixture.h"
#include "support/GameEngine.h"
#include "support/RunProgram.h"
#include "ui/HoverCard.h"

using namespace engine;
using skerry::HoverCard;

namespace {

class HoverCardTest : public ::testing::Test {
protected:
    void SetUp() override {
        _engine = skerry_test::MakeGameEngine(_dir.Path(), 3);
        _input = std::make_unique<Input>(*_engine);
        Step(120);  // docked: both starting troops stand on the land
    }
    void TearDown() override {
        _input.reset();
        _engine.reset();
        skerry_test::ResetGameStatics();
    }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) _engine->Frame();
    }
    // A screen point on the body of the first listed troop: a little above its feet.
    Vec2 OnFirstTroop() {
        skerry::Agent* a = skerry::AgentManager::s_Instance->AgentsPlayer.front().Get();
        Vec2 feet = Camera::Main()->WorldToScreen(a->Object().Position());
        return {feet.x, feet.y - 14};
    }
    const std::optional<HoverCard::Content>& Shown() { return HoverCard::s_Instance->Shown(); }

    skerry_test::TempDir _dir;
    std::unique_ptr<Engine> _engine;
    std::unique_ptr<Input> _input;
};

TEST_F(HoverCardTest, AMouseOverATroopShowsItsKindHealthAndAttackAndNothingWhileHeld) {
    skerry::Agent* troop = skerry::AgentManager::s_Instance->AgentsPlayer.front().Get();
    ASSERT_TRUE(troop);
    EXPECT_FALSE(Shown()) << "a mouse that has not moved points at nothing";
    Vec2 at = OnFirstTroop();
    _input->PointerMove(at);
    Step(1);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(Shown()->Kind, troop->Data.InternalName);
    EXPECT_EQ(Shown()->Health, troop->Health);
    EXPECT_EQ(Shown()->TotalHealth, troop->Data.TotalHealth);
    EXPECT_EQ(Shown()->Attack, troop->Attack);
    EXPECT_NE(Shown()->Title.find(HoverCard::KindName(*troop)), std::string::npos) << Shown()->Title;
    EXPECT_TRUE(HoverCard::s_Instance->Card->ActiveSelf());

    // Pressed, the mouse is clicking or dragging: no card.
    _input->PointerDown(at);
    Step(1);
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(HoverCard::s_Instance->Card->ActiveSelf());
    _input->PointerUp(at);
    Step(1);
    EXPECT_TRUE(Shown());

    // Out over the open sea, left of the starting land: nothing.
    _input->PointerMove({40, 470});
    Step(1);
    EXPECT_FALSE(Shown());
}

TEST_F(HoverCardTest, AFingerHeldStillForHalfASecondAsksAndAMovingOneDoesNot) {
    Vec2 at = OnFirstTroop();
    _input->Queue(Input::Phase::Down, at, true);
    Step(15);  // down in the first of these frames, 0.47 s ago
    EXPECT_FALSE(Shown());
    Step(1);  // 0.5 s
    ASSERT_TRUE(Shown());
    EXPECT_EQ(Shown()->Kind, skerry::AgentManager::s_Instance->AgentsPlayer.front()->Data.InternalName);
    // Lifted, a finger leaves no hover behind.
    _input->Queue(Input::Phase::Up, at, true);
    Step(1);
    EXPECT_FALSE(Shown());

    // A finger that slides away is dragging, however long it stays down.
    _input->Queue(Input::Phase::Down, at, true);
    Step(3);
    _input->Queue(Input::Phase::Move, {at.x + HoverCard::k_LongPressSlop + 4, at.y}, true);
    Step(30);
    EXPECT_FALSE(Shown());
    _input->Queue(Input::Phase::Up, at, true);
    Step(1);

    // The mouse hovers again after a touch.
    _input->PointerMove(at);
    Step(1);
    EXPECT_TRUE(Shown());
}

TEST(HoverCardPlaceTest, TheCardFloatsAboveThePointerAndStaysOnTheScreen) {
    const Vec2 half = HoverCard::k_CardSize * 0.5f;
    struct Case {
        Vec2 pointer;
        bool above;
    } cases[] = {
        {{270, 600}, true}, {{2, 500}, true}, {{538, 958}, true}, {{270, 10}, false}, {{530, 40}, false}};
    for (const Case& c : cases) {
        Vec2 at = HoverCard::CardCentre(c.pointer, {540, 960});
        SCOPED_TRACE(std::to_string(c.pointer.x) + ", " + std::to_string(c.pointer.y));
        EXPECT_GE(at.x - half.x, 0);
        EXPECT_LE(at.x + half.x, 540);
        EXPECT_GE(at.y - half.y, 0);
        EXPECT_LE(at.y + half.y, 960);
        // Never under the finger that asks.
        EXPECT_TRUE(c.pointer.y < at.y - half.y || c.pointer.y > at.y + half.y);
        EXPECT_EQ(at.y < c.pointer.y, c.above);
    }
}

// The report names what the card shows; the script's "hover" action moves the mouse with no button.
TEST(HoverCardRunTest, ScriptedHoversFillTheReportsHoverCard) {
    skerry_test::TempDir dir;
    auto script = dir.Path() / "hover.json";
    auto out = dir.Path() / "report.json";
    // Times of the program: the game starts 1.1 s in and its troops stand on the land by 4.5 s. The
    // points are the first troop's body, the two-skull island at tile (5, 1), open sea and the boss.
    std::ofstream(script) << R"({"seed": 3, "seconds": 5.6, "actions": [
        {"at": 4.9, "hover": [279, 612]}, {"at": 5.0, "snapshot": "troop"},
        {"at": 5.1, "hover": [441, 603]}, {"at": 5.2, "snapshot": "island"},
        {"at": 5.3, "hover": [100, 460]}, {"at": 5.4, "snapshot": "sea"},
        {"at": 5.45, "hover": [270, 300]}, {"at": 5.55, "snapshot": "boss"}]})";
    auto run = skerry_test::RunSkerry("--headless --script " + script.string() + " --out " + out.string());
    ASSERT_EQ(run.status, 0) << run.output;
    nlohmann::json r = nlohmann::json::parse(skerry_test::ReadAll(out));
    const nlohmann::json& troop = r["snapshots"]["troop"]["hoverCard"];
    ASSERT_TRUE(troop.is_object()) << r["snapshots"]["troop"].dump();
    EXPECT_EQ(troop["kind"], "PlayerMelee1");
    EXPECT_EQ(troop["health"], troop["totalHealth"]);
    EXPECT_GT(troop["attack"].get<int>(), 0);
    const nlohmann::json& island = r["snapshots"]["island"]["hoverCard"];
    ASSERT_TRUE(island.is_object());
    EXPECT_EQ(island["kind"], "island");
    EXPECT_EQ(island["skulls"], 2);
    EXPECT_TRUE(r["snapshots"]["sea"]["hoverCard"].is_null());
    EXPECT_EQ(r["snapshots"]["boss"]["hoverCard"]["kind"], "EnemyBoss");
    EXPECT_TRUE(r["final"].contains("hoverCard"));
}

}  // namespace
