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
    }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) _engine->Frame();
    }
    // A screen point on the body of the first listed troop: a little above its feet.
    Vec2 OnFirstTroop() {
        skerry::Agent* a = skerry::AgentManager::s_Instance->AgentsPlayer.front().Get();
        Vec2 feet = _engine->MainCamera()->WorldToScreen(a->Object().Position());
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

// The report of a headless run of `script`.
nlohmann::json RunScript(const std::string& script) {
    skerry_test::TempDir dir;
    auto file = dir.Path() / "hover.json";
    auto out = dir.Path() / "report.json";
    std::ofstream(file) << script;
    auto run = skerry_test::RunSkerry("--headless --script " + file.string() + " --out " + out.string());
    EXPECT_EQ(run.status, 0) << run.output;
    return run.status == 0 ? nlohmann::json::parse(skerry_test::ReadAll(out)) : nlohmann::json::object();
}

// The report names what the card shows; the script's "hover" action moves the mouse with no button.
TEST(HoverCardRunTest, ScriptedHoversFillTheReportsHoverCard) {
    // Times of the program: the game starts 1.1 s in and its troops stand on the land by 4.5 s. The
    // points are the first troop's body, the two-skull island at tile (5, 1), open sea and the boss.
    nlohmann::json r = RunScript(R"({"seed": 3, "seconds": 5.6, "actions": [
        {"at": 4.9, "hover": [279, 612]}, {"at": 5.0, "snapshot": "troop"},
        {"at": 5.1, "hover": [441, 603]}, {"at": 5.2, "snapshot": "island"},
        {"at": 5.3, "hover": [100, 460]}, {"at": 5.4, "snapshot": "sea"},
        {"at": 5.45, "hover": [270, 300]}, {"at": 5.55, "snapshot": "boss"}]})");
    ASSERT_TRUE(r.contains("snapshots"));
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

// The chest, the exit and the shop's two pieces each say what they are; the exit island carries one
// signpost, on its cell at the map's edge.
TEST(HoverCardRunTest, TheChestTheExitAndTheShopsPiecesSayWhatTheyDo) {
    // The chest at tile (5, 7), the exit's two cells (0, 8) and (1, 8), the pieces of slots A and B.
    nlohmann::json r = RunScript(R"({"seed": 3, "seconds": 6.2, "actions": [
        {"at": 4.9, "hover": [441, 195]}, {"at": 5.0, "snapshot": "chest"},
        {"at": 5.1, "hover": [101, 127]}, {"at": 5.2, "snapshot": "exitEdge"},
        {"at": 5.25, "hover": [169, 127]}, {"at": 5.35, "snapshot": "exitInner"},
        {"at": 5.4, "hover": [177, 857]}, {"at": 5.5, "snapshot": "spawn"},
        {"at": 5.6, "hover": [340, 860]}, {"at": 5.7, "snapshot": "clone"},
        {"at": 5.8, "hover": [270, 960]}, {"at": 5.9, "snapshot": "below"}]})");
    ASSERT_TRUE(r.contains("snapshots"));
    struct Case {
        const char* snapshot;
        const char* kind;
        const char* detail;
    };
    const Case cases[] = {{"chest", "chest", HoverCard::k_ChestDetail},
                          {"exitEdge", "exit", HoverCard::k_ExitDetail},
                          {"exitInner", "exit", HoverCard::k_ExitDetail},
                          {"spawn", "spawn", HoverCard::k_SpawnDetail},
                          {"clone", "clone", HoverCard::k_CloneDetail}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.snapshot);
        const nlohmann::json& card = r["snapshots"][c.snapshot]["hoverCard"];
        ASSERT_TRUE(card.is_object()) << card.dump();
        EXPECT_EQ(card["kind"], c.kind);
        EXPECT_EQ(card["detail"], c.detail);
        EXPECT_FALSE(card.contains("health")) << "not a troop's card";
    }
    // A piece's card carries its price and whether the purse pays it, as its slot does.
    const nlohmann::json& shop = r["snapshots"]["clone"]["shop"]["slots"];
    for (const char* kind : {"spawn", "clone"}) {
        const nlohmann::json& card = r["snapshots"][kind]["hoverCard"];
        const nlohmann::json& slot = shop[std::string(kind) == "spawn" ? 0 : 1];
        EXPECT_EQ(card["price"], slot["price"]);
        EXPECT_EQ(card["affordable"], slot["affordable"]);
        EXPECT_TRUE(card["affordable"].get<bool>()) << "30 coins pay for either";
        EXPECT_NE(card["title"].get<std::string>().find(std::to_string(slot["price"].get<int>()) + " coins"),
                  std::string::npos);
    }
    EXPECT_TRUE(r["snapshots"]["below"]["hoverCard"].is_null());
    int markers = 0;
    for (const nlohmann::json& t : r["final"]["tiles"])
        if (t["exitMarker"].get<bool>()) {
            ++markers;
            EXPECT_EQ(t["x"], 0);
            EXPECT_EQ(t["y"], 8);
        }
    EXPECT_EQ(markers, 1);
}

}  // namespace
