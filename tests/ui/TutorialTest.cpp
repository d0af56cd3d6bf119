// The first-run tutorial hand on the first map: when it shows, what it acts out, that it gets out of
// the player's way, and that one placed piece ends it for good, also after a restart.
#include "ui/Tutorial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/Settings.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "game/Map.h"
#include "game/Piece.h"
#include "managers/GameManager.h"
#include "support/EngineFixture.h"
#include "support/GameEngine.h"
#include "support/RunProgram.h"

using namespace engine;
using skerry::GameManager;
using skerry::Piece;
using skerry::Tile;
using skerry::TileType;
using skerry::Tutorial;

namespace {

float Distance(Vec2 a, Vec2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

class TutorialTest : public ::testing::Test {
protected:
    void SetUp() override { Start(); }
    void TearDown() override { Stop(); }
    // A run of the program on this test's settings folder.
    void Start() {
        _engine = skerry_test::MakeGameEngine(_dir.Path(), 3);
        _input = std::make_unique<Input>(*_engine);
    }
    void Stop() {
        _input.reset();
        _engine.reset();
    }

    GameManager& GM() { return *GameManager::s_Instance; }
    skerry::Map& M() { return *GM().Map; }
    Tutorial& Tut() { return *Tutorial::s_Instance; }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) _engine->Frame();
    }
    nlohmann::json State() { return _engine->StateSnapshot(); }
    bool Visible() { return State()["hand"]["visible"].get<bool>(); }
    Vec2 HandPos() {
        auto p = State()["hand"]["pos"];
        return {p[0].get<float>(), p[1].get<float>()};
    }
    // Steps until the shop's first draw is open; false if it never opens.
    bool StepToShop() {
        for (int i = 0; i < 300 && !GM().ShopOpen(); ++i) Step();
        return GM().ShopOpen();
    }
    Piece* Slot(char slot) {
        SceneObject* parent = slot == 'A' ? GM().ShopPieceAParent.Get() : GM().ShopPieceBParent.Get();
        for (int i = 0; parent && i < parent->ChildCount(); ++i)
            if (!parent->Child(i)->IsDestroyPending())
                if (Piece* p = parent->Child(i)->GetComponent<Piece>()) return p;
        return nullptr;
    }
    static Vec2 ScreenAt(Vec3 world) { return GameManager::s_MainCamera->WorldToScreen(world); }
    // Where a finger holds a piece: its centre cell.
    static Vec2 PiecePoint(const Piece& p) {
        for (Tile* t : p.Cells())
            if (t->Coordinates.X == 0 && t->Coordinates.Y == 0) return ScreenAt(t->Object().Position());
        return ScreenAt(p.Cells().front()->Object().Position());
    }
    // Where a finger drops a piece's centre onto `tile`.
    Vec2 FingerPoint(Vec2i tile) {
        return ScreenAt(M().TileAt(tile)->Object().Position() + Vec3{0.25f, 0, 0.25f});
    }
    // Whether `piece` centred on `tile` would touch a hidden island.
    bool Reveals(const Piece& piece, Vec2i tile) {
        for (const Tile* c : piece.Cells())
            for (Vec2i d : {Vec2i{0, 1}, Vec2i{0, -1}, Vec2i{1, 0}, Vec2i{-1, 0}})
                if (const Tile* n =
                        M().TileAt({tile.X + c->Coordinates.X + d.X, tile.Y + c->Coordinates.Y + d.Y});
                    n && n->Type == TileType::hidden)
                    return true;
        return false;
    }
    // Drags `piece` from its slot onto `tile` as a finger would, ending with the frame of the release.
    void Drag(Piece& piece, Vec2i tile) {
        _input->Queue(Input::Phase::Down, PiecePoint(piece));
        Step();
        for (int i = 1; i <= 8; ++i) {
            _input->Queue(Input::Phase::Move,
                          PiecePoint(piece) + (FingerPoint(tile) - PiecePoint(piece)) * (i / 8.0f));
            Step();
        }
        _input->Queue(Input::Phase::Up, FingerPoint(tile));
        Step();
    }
    std::vector<nlohmann::json> Events(const std::string& kind) const {
        std::vector<nlohmann::json> out;
        for (auto& e : _engine->GetReport().Events())
            if (e["kind"] == kind) out.push_back(e);
        return out;
    }

    skerry_test::TempDir _dir;
    std::unique_ptr<Engine> _engine;
    std::unique_ptr<Input> _input;
};

TEST_F(TutorialTest, OnAFirstRunTheHandShowsFromTheFirstDrawAndActsOutADropThatFits) {
    for (int i = 0; i < 300 && !GM().ShopOpen(); ++i) {
        ASSERT_FALSE(Visible()) << "no hand before the shop opens, frame " << i;
        Step();
    }
    ASSERT_TRUE(GM().ShopOpen());
    EXPECT_FALSE(State()["tutorialDone"].get<bool>());
    Step();
    ASSERT_TRUE(Visible()) << "the frame after the first draw";

    Piece& piece = *Slot('A');
    ASSERT_TRUE(Tut().Target());
    const Vec2i target = *Tut().Target();
    EXPECT_TRUE(M().CanAddPiece(target, piece)) << "the drop shown is one the game takes";
    M().ClearGhosts();
    EXPECT_TRUE(Reveals(piece, target)) << "and it reaches a hidden island, which brings the shop back";

    // Three presses: each on the piece, the hand having carried over to the tile and come back between.
    const Vec2 start = PiecePoint(piece);
    const Vec2 end = FingerPoint(target);
    ASSERT_GT(Distance(start, end), 100);
    std::string path;  // "P" near the piece, "T" near the tile, once per visit
    int squeezes = 0;
    bool squeezed = false;
    int presses = 0;
    for (int f = 0; f < 3 * skerry::DemoPointer::k_CycleFrames && presses < 3; ++f) {
        Step();
        nlohmann::json state = State();
        ASSERT_TRUE(state["hand"]["visible"].get<bool>()) << "frame " << f;
        ASSERT_TRUE(state["ghost"].empty()) << "no ghost painted for the lesson, frame " << f;
        Vec2 at = HandPos();
        char near = Distance(at, start) < 4 ? 'P' : Distance(at, end) < 4 ? 'T' : 0;
        if (near && (path.empty() || path.back() != near)) path += near;
        bool now = state["hand"]["scale"].get<float>() < 0.95f;
        squeezes += now && !squeezed;
        squeezed = now;
        if (now) {
            EXPECT_LT(Distance(at, start), Distance(at, end)) << "the press is on the piece, frame " << f;
        }
        const int cycleFrame = Tut().Demo().CycleFrame();
        if (cycleFrame == skerry::DemoPointer::k_PressFrame) {
            ++presses;
            // Settled there, not still flying in from the tile: the press reads as one on the piece.
            EXPECT_LT(Distance(at, start), 1) << "back on the piece in time for press " << presses;
        }
        if (cycleFrame == skerry::DemoPointer::k_CycleFrames - 1) {
            EXPECT_LT(Distance(at, end), 4) << "on the tile before the cycle starts again, frame " << f;
        }
    }
    EXPECT_EQ(presses, 3);
    EXPECT_EQ(path, "PTPTP");
    EXPECT_EQ(squeezes, 3);
}

TEST_F(TutorialTest, ANewPieceInSlotAIsLedToAPlaceOfItsOwn) {
    ASSERT_TRUE(StepToShop());
    Step(2);
    ASSERT_TRUE(Tut().Target());
    const std::string first = Slot('A')->Object().Name();
    // The second draw of the list has another spawn piece.
    GM().Draw();
    Step(2);
    Piece& piece = *Slot('A');
    ASSERT_NE(piece.Object().Name(), first);
    ASSERT_TRUE(Tut().Target());
    EXPECT_TRUE(State()["ghost"].empty());
    EXPECT_TRUE(M().CanAddPiece(*Tut().Target(), piece)) << piece.Object().Name();
    M().ClearGhosts();
    EXPECT_TRUE(Visible());
}

TEST_F(TutorialTest, TheHandHidesWhileThePlayerHoldsThePointerAndComesBackAfter) {
    ASSERT_TRUE(StepToShop());
    Step(30);
    ASSERT_TRUE(Visible());
    // The player picks the clone piece up and holds it over the sea beside the start.
    Piece& clone = *Slot('B');
    _input->Queue(Input::Phase::Down, PiecePoint(clone));
    Step();
    EXPECT_FALSE(Visible()) << "hidden from the frame of the press";
    _input->Queue(Input::Phase::Move, FingerPoint({4, 1}));
    for (int f = 0; f < 20; ++f) {
        Step();
        ASSERT_FALSE(Visible()) << "frame " << f;
    }
    EXPECT_FALSE(State()["ghost"].empty()) << "the player's own ghost stays as their drag painted it";
    // Dropped back where it came from: no placement, and the lesson goes on from its start.
    _input->Queue(Input::Phase::Up, PiecePoint(clone));
    Step();
    ASSERT_TRUE(Events("place").empty() || !Events("place").back()["ok"].get<bool>());
    Step();
    EXPECT_TRUE(Visible());
    EXPECT_LE(Tut().Demo().CycleFrame(), 1);
    EXPECT_LT(Distance(HandPos(), PiecePoint(*Slot('A'))), 1) << "it reappears on the piece";
    EXPECT_FALSE(State()["tutorialDone"].get<bool>());
}

TEST_F(TutorialTest, OnePlacedPieceEndsTheLessonForGoodAlsoAfterARestart) {
    struct Case {
        char slot;
        bool atTarget;  // to the tile the hand shows, else to (4, 1)
    };
    for (Case c : {Case{'A', true}, Case{'B', false}}) {
        SCOPED_TRACE(std::string("slot ") + c.slot);
        if (c.slot != 'A') {
            // A first run again.
            Stop();
            std::filesystem::remove(_dir.Path() / "settings.json");
            Start();
        }
        ASSERT_TRUE(StepToShop());
        // Slot A's piece is pressed right under the hand's fingertip, so the hand must let the press
        // through to it; the clone piece is picked up while the hand is on its way to the map.
        Step(c.slot == 'A' ? 5 : 40);
        ASSERT_TRUE(Visible());
        Piece& piece = *Slot(c.slot);
        if (c.slot == 'A') {
            ASSERT_LT(Distance(HandPos(), PiecePoint(piece)), 1);
        }
        const Vec2i tile = c.atTarget ? *Tut().Target() : Vec2i{4, 1};
        Drag(piece, tile);
        auto places = Events("place");
        ASSERT_EQ(places.size(), 1u);
        ASSERT_TRUE(places[0]["ok"].get<bool>()) << places[0].dump();
        EXPECT_FALSE(Visible()) << "hidden on the frame of the drop";
        EXPECT_TRUE(State()["tutorialDone"].get<bool>());
        EXPECT_EQ(Settings(_dir.Path()).GetInt(Tutorial::k_DoneKey), 1) << "stored in the settings file";

        // The shop comes back when the fight starts; the hand does not.
        bool reopened = false;
        for (int f = 0; f < 300 && !reopened; ++f) {
            Step();
            ASSERT_FALSE(Visible()) << "frame " << f;
            reopened = GM().ShopOpen();
        }
        ASSERT_TRUE(reopened);
        Step(90);
        EXPECT_FALSE(Visible());

        // A new run on the same settings.
        Stop();
        Start();
        ASSERT_TRUE(StepToShop());
        for (int f = 0; f < 90; ++f) {
            Step();
            ASSERT_FALSE(Visible()) << "after the restart, frame " << f;
        }
        EXPECT_TRUE(State()["tutorialDone"].get<bool>());
        EXPECT_TRUE(State()["ghost"].empty());
    }
}

// Three runs of the program on one settings folder. The first places nothing and tells when the shop
// opens (the boot screen comes first, so that is measured rather than assumed); the second places a
// piece then; the third starts after it.
TEST(TutorialProgramTest, TheProgramRemembersAcrossRunsThatAPieceWasPlaced) {
    skerry_test::TempDir dir;
    const auto settings = dir.Path() / "config";
    const auto script = dir.Path() / "s.json";
    const auto out = dir.Path() / "r.json";
    // Headless runs forget their settings unless given a file to keep them in.
    const std::string args = "--headless --seed 3 --script " + script.string() + " --out " + out.string() +
                             " --settings " + (dir.Path() / "kept" / "settings.json").string();
    auto runScript = [&](const nlohmann::json& actions, double seconds) {
        std::ofstream(script) << nlohmann::json{{"seconds", seconds}, {"actions", actions}}.dump();
        auto run = skerry_test::RunSkerry(args, settings);
        EXPECT_EQ(run.status, 0) << run.output;
        return nlohmann::json::parse(skerry_test::ReadAll(out), nullptr, false);
    };
    auto firstDraw = [](const nlohmann::json& report) {
        for (const auto& e : report["events"])
            if (e["kind"] == "draw") return e["t"].get<double>();
        return -1.0;
    };

    auto report = runScript(nlohmann::json::array(), 8);
    ASSERT_FALSE(report.is_discarded());
    const double open = firstDraw(report);
    ASSERT_GT(open, 0) << "the shop opens in the first run";
    EXPECT_TRUE(report["final"]["hand"]["visible"].get<bool>());
    EXPECT_FALSE(report["final"]["tutorialDone"].get<bool>());

    report = runScript({{{"at", open + 0.3}, {"snapshot", "lesson"}},
                        {{"at", open + 0.4}, {"place", {{"slot", "B"}, {"tile", {4, 1}}}}},
                        {{"at", open + 1.4}, {"snapshot", "placed"}}},
                       open + 2);
    ASSERT_FALSE(report.is_discarded());
    EXPECT_DOUBLE_EQ(firstDraw(report), open) << "the same seed opens the shop at the same time";
    EXPECT_TRUE(report["snapshots"]["lesson"]["hand"]["visible"].get<bool>())
        << "not stored by a run without a placement";
    EXPECT_FALSE(report["snapshots"]["lesson"]["tutorialDone"].get<bool>());
    EXPECT_FALSE(report["snapshots"]["placed"]["hand"]["visible"].get<bool>());
    EXPECT_TRUE(report["snapshots"]["placed"]["tutorialDone"].get<bool>());
    int placed = 0;
    for (const auto& e : report["events"]) placed += e["kind"] == "place" && e["ok"].get<bool>();
    EXPECT_EQ(placed, 1);

    report = runScript({{{"at", open + 0.3}, {"snapshot", "again"}}}, open + 4);
    ASSERT_FALSE(report.is_discarded());
    const auto& again = report["snapshots"]["again"];
    EXPECT_TRUE(again["shop"]["open"].get<bool>());
    EXPECT_FALSE(again["hand"]["visible"].get<bool>());
    EXPECT_TRUE(again["tutorialDone"].get<bool>());
    EXPECT_FALSE(report["final"]["hand"]["visible"].get<bool>());
}

}  // namespace
