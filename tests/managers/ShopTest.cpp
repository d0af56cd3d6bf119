// The shop on the first map: the coin counter, the draws into the two slots, their marks and the slide.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "game/MapTemplate.h"
#include "game/Piece.h"
#include "game/PieceTemplate.h"
#include "game/Tile.h"
#include "managers/AgentManager.h"
#include "managers/GameManager.h"
#include "support/EngineFixture.h"
#include "support/GameEngine.h"

using namespace engine;
using skerry::Agent;
using skerry::AgentManager;
using skerry::GameManager;
using skerry::Piece;
using skerry::Tile;

namespace {

// Writes a colour as text so that two colours can be compared as strings and a failed check prints
// their channels. The stream keeps six significant digits, so a smaller difference goes unseen.
std::string Str(Rgba c) {
    std::ostringstream out;
    out << "(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
    return out.str();
}
// Checks each axis by itself and goes on after a failure, so one call can report up to three
// misses, each with the same label.
void ExpectNear(Vec3 got, Vec3 want, float tolerance, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

// Both are made with Str, because the tests compare them with the strings that Tint returns.
const std::string k_Plain = Str(Rgba{1, 1, 1, 1});
const std::string k_CloneBlue = Str(Rgba{0.9f, 0.9f, 1, 1});

// A fresh game on the first map, before anything has run.
class ShopGameTest : public ::testing::Test {
protected:
    // Runs no frame, so a test can watch the game start from its very first one.
    void SetUp() override { _engine = skerry_test::MakeGameEngine(_dir.Path(), 3); }
    // The input is built on the engine, so it has to go first.
    void TearDown() override {
        _input.reset();
        _engine.reset();
    }

    // Dereferences the instance unchecked: use it only once the manager exists, as after the first
    // "state" event or after StepToExplore.
    GameManager& GM() { return *GameManager::s_Instance; }
    AgentManager& Agents() { return *AgentManager::s_Instance; }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) _engine->Frame();
    }
    // Counts 30 frames to the second and rounds to the nearest: 0.3 s gives 9 frames, 0.5 s gives
    // 15 and 0.75 s gives 23.
    void StepSeconds(double s) { Step(static_cast<int>(s * 30 + 0.5)); }
    // Reads the label, not the purse; the two differ while a count runs. A text that does not
    // start with a number throws and so fails the test.
    int Shown() { return std::stoi(GM().CoinLabel->Text); }
    // Returns copies in the order of the report. They do not follow later frames, so a test asks
    // again after stepping.
    std::vector<nlohmann::json> Events(const std::string& kind) const {
        std::vector<nlohmann::json> out;
        for (auto& e : _engine->GetReport().Events())
            if (e["kind"] == kind) out.push_back(e);
        return out;
    }
    // The piece in slot A (spawn) or B (clone), ignoring one that is going at the end of this frame.
    Piece* Slot(char slot) {
        // Any letter but 'A' means slot B. Without a parent the loop is skipped and the result is
        // null, the same as for an empty slot.
        SceneObject* parent = slot == 'A' ? GM().ShopPieceAParent.Get() : GM().ShopPieceBParent.Get();
        for (int i = 0; parent && i < parent->ChildCount(); ++i)
            if (!parent->Child(i)->IsDestroyPending())
                if (Piece* p = parent->Child(i)->GetComponent<Piece>()) return p;
        return nullptr;
    }
    // The troops waiting in a slot, wherever under it they hang.
    std::vector<Agent*> WaitingIn(char slot) {
        // Unlike Slot, this needs the slot's parent to exist. Troops switched off in the hierarchy
        // are left out.
        SceneObject* parent = slot == 'A' ? GM().ShopPieceAParent.Get() : GM().ShopPieceBParent.Get();
        std::vector<Agent*> out;
        for (Agent* a : parent->GetComponentsInChildren<Agent>(true))
            if (a->Object().ActiveInHierarchy()) out.push_back(a);
        return out;
    }
    // Player troops in play that are on no list: the shop's waiting troops.
    int UnlistedActivePlayerTroops() {
        int n = 0;
        // Held in a local on purpose: looping straight over a part of a temporary snapshot would
        // leave the loop reading a destroyed object.
        const nlohmann::json state = _engine->StateSnapshot();
        for (auto& t : state["troops"]) n += t["isPlayer"].get<bool>() && !t["listed"].get<bool>();
        return n;
    }
    // Gives up after 200 frames, so a game that never reaches Explore fails here and does not
    // hang. A failed ASSERT only leaves this function, which is why callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    void StepToExplore() {
        for (int i = 0; i < 200 && GameManager::s_GameState != skerry::GameState::Explore; ++i) Step();
        ASSERT_EQ(GameManager::s_GameState, skerry::GameState::Explore);
        ASSERT_TRUE(Slot('A') && Slot('B')) << "the first draw fills the shop";
    }

    // Declared before the engine, which works in this folder: members are destroyed in reverse
    // order, so the folder goes last.
    skerry_test::TempDir _dir;
    std::unique_ptr<Engine> _engine;
    std::unique_ptr<Input> _input;
};

// Starts each test in Explore with the first draw in both slots, and holds the names of the draw
// list to compare against.
class ShopTest : public ShopGameTest {
protected:
    void SetUp() override {
        ShopGameTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StepToExplore());
        auto list = _engine->GetAssets().Load<skerry::DrawList>("Pieces/DrawList");
        ASSERT_TRUE(list);
        // The expected names come from the same asset the game uses, so editing the list does not
        // break the tests.
        _names = list->Names;
        // With a single entry a second draw would look the same as the first, and the tests that
        // read entry 1 would run past the end.
        ASSERT_GE(_names.size(), 2u);
    }
    // The object name a template's piece gets.
    static std::string PieceName(const std::string& templateName) { return "Piece_" + templateName; }
    // An empty slot gives a text that matches no piece name, so the comparison fails readably with
    // no null dereferenced.
    std::string PieceIn(char slot) {
        Piece* p = Slot(slot);
        return p ? p->Object().Name() : "(empty)";
    }
    // Gives the one colour all cells share, or "mixed" as soon as a cell differs from the first.
    // The slot must hold a piece.
    std::string Tint(char slot) {
        std::string first;
        for (Tile* t : Slot(slot)->Cells()) {
            std::string c = Str(t->IslandRenderer->Color);
            if (first.empty()) first = c;
            if (c != first) return "mixed";
        }
        return first;
    }
    // The same piece with another price.
    static PrefabRef Priced(const PrefabRef& of, int price) {
        // Works on a copy of the prefab, so the loaded asset keeps its own price for other draws.
        auto p = std::make_shared<Prefab>(*of);
        auto build = of->Build;
        // The old build function is captured by value, so the new one calls it and not itself. The
        // price is set after it has run, because the Piece component does not exist before.
        p->Build = [build, price](SceneObject& o) {
            build(o);
            o.GetComponent<Piece>()->Price = price;
        };
        return p;
    }

    // One entry per draw, in list order: first is the piece for slot A, second the one for slot B.
    std::vector<std::pair<std::string, std::string>> _names;
};

// ---- the coin counter

TEST_F(ShopGameTest, TheCounterShowsThirtyInTheFrameThePurseIsMade) {
    // The purse is made in the same call that enters Init (a purse left by an earlier game is no sign).
    for (int i = 0; i < 60 && Events("state").empty(); ++i) Step();
    // The loop stops at the first frame with a state event. Exactly one event means the game has
    // entered Init and nothing further, so the checks below see that very frame.
    ASSERT_EQ(Events("state").size(), 1u);
    ASSERT_EQ(Events("state")[0]["value"], "Init");
    EXPECT_EQ(GameManager::s_Player->SoftCoins, 30);
    EXPECT_EQ(GM().CoinLabel->Text, "30");
    EXPECT_TRUE(GM().CoinLabel->Object().Parent()->ActiveInHierarchy());
    // Not counted up from anything: it stays as it is.
    for (int i = 0; i < 20; ++i) {
        Step();
        ASSERT_EQ(GM().CoinLabel->Text, "30") << "frame " << i;
    }
}

TEST_F(ShopGameTest, ADropPaysAtOnceAndTheCounterCountsDownToTheNewTotalInHalfASecond) {
    ASSERT_NO_FATAL_FAILURE(StepToExplore());
    _input = std::make_unique<Input>(*_engine);
    Piece* piece = Slot('B');
    ASSERT_TRUE(piece);
    ASSERT_EQ(piece->Price, 8);  // the first clone piece, an L
    const Camera& cam = *GameManager::s_MainCamera;
    // Sea right of the starting land, with land beside it; the L reaches up from there.
    Vec3 target = GM().Map->Object().Position() + skerry::TileCenter({4, 1}) + Vec3{0.3f, 0, 0.3f};
    // Press, move and release are queued with a step after each, so the game handles them in
    // separate frames.
    _input->Queue(Input::Phase::Down, cam.WorldToScreen(piece->Object().Position()));
    Step();
    _input->Queue(Input::Phase::Move, cam.WorldToScreen(target));
    Step(10);
    // Dragging costs nothing; the price is taken only at the drop.
    ASSERT_EQ(GM().CoinLabel->Text, "30");
    _input->Queue(Input::Phase::Up, cam.WorldToScreen(target));
    Step();
    auto places = Events("place");
    ASSERT_EQ(places.size(), 1u);
    ASSERT_TRUE(places[0]["ok"].get<bool>()) << places[0].dump();
    // The purse drops by the whole price at once, 30 - 8 = 22, while the label is still on its way
    // there.
    EXPECT_EQ(GameManager::s_Player->SoftCoins, 22);

    // The drop's frame was the count's first; 0.5 s is 15 frames.
    std::vector<int> shown{Shown()};
    // With the drop's frame already in the list, 14 more steps make 15 entries, and the last must
    // show the final total.
    for (int f = 1; f < 15; ++f) {
        Step();
        shown.push_back(Shown());
    }
    // Entry 6 is the seventh of 15 frames, about halfway. A value strictly between the totals
    // proves the label counts and does not jump.
    EXPECT_GT(shown[6], 22);
    EXPECT_LT(shown[6], 30);
    EXPECT_EQ(shown.back(), 22);
    for (int v : shown) {
        EXPECT_GE(v, 22);
        EXPECT_LE(v, 30);
    }
    StepSeconds(0.5);
    EXPECT_EQ(GM().CoinLabel->Text, "22");
}

TEST_F(ShopGameTest, AKillPaidWhileTheCounterCountsEndsTheCountAtTheNewTotal) {
    ASSERT_NO_FATAL_FAILURE(StepToExplore());
    Agent* enemy = Agents().Spawn(*skerry::AgentData::Find(skerry::AgentType::EnemyMelee1), false, {1, 0, 1},
                                  true, true, false);
    ASSERT_TRUE(enemy);
    StepSeconds(0.3);
    // Damage equal to all its health kills it in one blow.
    enemy->TakeDamage(enemy->Health);
    // Its coin is paid about 1 s later (0.5 s falling, 0.5 s flying); the placement comes before that.
    StepSeconds(0.75);
    // Guards the timing: had the kill already paid, the two counts would not overlap and the test
    // would prove nothing.
    ASSERT_TRUE(Events("coin").empty());
    // Stands in for a placement: the purse goes from 30 to 25 and the label starts counting down.
    GM().AddSoftCoin(-5);
    for (int i = 0; i < 30 && Events("coin").size() < 2; ++i) Step();
    auto coins = Events("coin");
    // One event is the -5 above, the other the kill's single coin, which makes the purse 30 - 5 +
    // 1 = 26.
    ASSERT_EQ(coins.size(), 2u);
    ASSERT_EQ(coins[1]["qty"], 1);
    EXPECT_EQ(GameManager::s_Player->SoftCoins, 26);
    int shownWhenPaid = Shown();
    // A label still above 25 shows that the first count is running when the coin arrives.
    ASSERT_GT(shownWhenPaid, 25) << "the first count had already ended";
    ASSERT_LT(shownWhenPaid, 30);
    StepSeconds(0.5);
    EXPECT_EQ(GM().CoinLabel->Text, "26");
    // Waits once more, so that a first count still alive would be caught writing its own end
    // value, 25, over the 26.
    StepSeconds(0.5);
    EXPECT_EQ(GM().CoinLabel->Text, "26");
}

// ---- draws

TEST_F(ShopTest, ASecondDrawReplacesBothPiecesAndTheOldWaitingTroopsGoBackToThePoolUnlisted) {
    // A fallen troop frees a pool object ahead of the waiting ones, so the new spawn piece does not
    // simply take the same five objects back.
    Ref<Agent> fallen = Agents().AgentsPlayer.front();
    fallen->Remove();
    Step();
    ASSERT_EQ(Agents().AgentsPlayer.size(), 1u);
    // A copy, so the comparison in the frame loop below is with the list as it was before the
    // draw.
    const auto listedBefore = Agents().Agents;

    // Held by Ref, which reads as empty once its object is destroyed; a plain pointer would be
    // left dangling by the draw.
    Ref<SceneObject> oldA = &Slot('A')->Object();
    Ref<SceneObject> oldB = &Slot('B')->Object();
    std::vector<Ref<Agent>> oldWaiting;
    for (Agent* a : WaitingIn('A')) oldWaiting.emplace_back(a);
    ASSERT_EQ(oldWaiting.size(), 5u);
    // The new troops must come out of the existing pool; the size is compared after the draw to
    // show that it did not grow.
    const size_t poolSize = Agents().Pool->poolObjects.size();

    GM().Draw();
    Step();
    EXPECT_FALSE(oldA.Get());
    EXPECT_FALSE(oldB.Get());
    EXPECT_EQ(PieceIn('A'), PieceName(_names[1].first));
    EXPECT_EQ(PieceIn('B'), PieceName(_names[1].second));
    std::vector<Agent*> waiting = WaitingIn('A');
    ASSERT_EQ(waiting.size(), 5u);
    // Every pool object is still there; an old troop not handed out again is switched off in the pool.
    ASSERT_EQ(Agents().Pool->poolObjects.size(), poolSize);
    for (auto& ref : Agents().Pool->poolObjects) EXPECT_TRUE(ref.Get()) << "a troop went down with its piece";
    int backInPool = 0;
    for (auto& ref : oldWaiting) {
        ASSERT_TRUE(ref.Get());
        // The pool may hand an old troop out again for the new piece. Such a troop is rightly
        // active, so only the others are checked.
        if (std::find(waiting.begin(), waiting.end(), ref.Get()) != waiting.end()) continue;
        EXPECT_FALSE(ref->Object().ActiveInHierarchy());
        EXPECT_EQ(ref->Object().Parent(), &Agents().Pool->Object());
        ++backInPool;
    }
    EXPECT_GE(backInPool, 1) << "the fixture should leave one old troop unused";
    EXPECT_EQ(UnlistedActivePlayerTroops(), 5);

    // Never listed later, whether handed out again or not.
    for (int f = 0; f < 90; ++f) {
        Step();
        ASSERT_EQ(Agents().Agents, listedBefore) << "frame " << f;
        for (auto& ref : oldWaiting) {
            auto& player = Agents().AgentsPlayer;
            ASSERT_EQ(std::find(player.begin(), player.end(), ref), player.end()) << "frame " << f;
        }
    }
    EXPECT_EQ(UnlistedActivePlayerTroops(), 5);
}

TEST_F(ShopTest, DrawsWalkTheListInOrderAndStartAgainAfterTheLast) {
    const size_t n = _names.size();
    EXPECT_EQ(PieceIn('A'), PieceName(_names[0].first));
    EXPECT_EQ(PieceIn('B'), PieceName(_names[0].second));
    // The fixture has already shown entry 0, so draw i shows entry i % n. Running up to n itself
    // includes the step back to entry 0.
    for (size_t i = 1; i <= n; ++i) {
        GM().Draw();
        Step();
        size_t want = i % n;
        SCOPED_TRACE("draw " + std::to_string(i));
        EXPECT_EQ(PieceIn('A'), PieceName(_names[want].first));
        EXPECT_EQ(PieceIn('B'), PieceName(_names[want].second));
        EXPECT_EQ(GM().ShopPieceAPrice->Text, std::to_string(Slot('A')->Price));
        EXPECT_EQ(GM().ShopPieceBPrice->Text, std::to_string(Slot('B')->Price));
        EXPECT_EQ(WaitingIn('A').size(), 5u);
        EXPECT_TRUE(WaitingIn('B').empty());
    }
    std::vector<int> indices;
    for (auto& e : Events("draw")) indices.push_back(e["index"].get<int>());
    std::vector<int> want;
    // The draw made at the start of the game is in the report too, hence n + 1 indices: for two
    // entries 0, 1, 0.
    for (size_t i = 0; i <= n; ++i) want.push_back(static_cast<int>(i % n));
    EXPECT_EQ(indices, want);
}

// Every piece of every draw lies inside its slot's frame, whatever cells of its 3 x 3 frame it has.
TEST_F(ShopTest, EveryDrawnPieceLiesInsideItsSlotsFrame) {
    SceneObject& shop = *GM().ShopTransform;
    for (size_t i = 0; i < _names.size(); ++i) {
        for (char slot : {'A', 'B'}) {
            SceneObject* frame = nullptr;
            for (int k = 0; k < shop.ChildCount(); ++k)
                if (shop.Child(k)->Name() == (slot == 'A' ? "FrameA" : "FrameB")) frame = shop.Child(k);
            ASSERT_TRUE(frame && frame->GetComponent<SpriteRenderer>());
            // Half the frame's width in world units. It is used for z as well, so the frame is
            // taken as square.
            const float half = 0.5f * frame->GetComponent<SpriteRenderer>()->GetSprite()->WorldSize().x *
                               frame->LocalScale().x;
            const Vec3 middle = frame->Position();
            Piece* piece = Slot(slot);
            ASSERT_TRUE(piece);
            // Half a cell's side, for cells one unit wide before the piece's scale. The checks use
            // it to test a cell's edges and not just its centre.
            const float cell = 0.5f * piece->Object().LocalScale().x;
            for (Tile* t : piece->Cells()) {
                const Vec3 c = t->Object().Position();
                SCOPED_TRACE(piece->Object().Name() + " cell (" + std::to_string(t->Coordinates.X) + ", " +
                             std::to_string(t->Coordinates.Y) + ")");
                EXPECT_GE(c.x - cell, middle.x - half);
                EXPECT_LE(c.x + cell, middle.x + half);
                EXPECT_GE(c.z - cell, middle.z - half);
                EXPECT_LE(c.z + cell, middle.z + half);
            }
        }
        // Draws after checking, so the first round looks at the fixture's own draw.
        GM().Draw();
        Step();
    }
}

TEST_F(ShopTest, ASingleEntryListShowsTheSamePairAtEveryDraw) {
    auto& assets = _engine->GetAssets();
    auto pairV = assets.Load<skerry::PieceTemplate>("Pieces/PairV");
    auto single = assets.Load<skerry::PieceTemplate>("Pieces/Single");
    ASSERT_TRUE(pairV && single);
    // Prices of 7 and 12 are set here, so the labels can be checked without relying on the assets'
    // own prices.
    GM()._draws = {{Priced(pairV->Template, 7), Priced(single->Template, 12)}};
    GM()._drawIndex = 0;
    // Draws made while the game started are already in the report, so new ones are counted from
    // here.
    const size_t before = Events("draw").size();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("draw " + std::to_string(i));
        GM().Draw();
        Step();
        EXPECT_EQ(PieceIn('A'), PieceName("PairV"));
        EXPECT_EQ(PieceIn('B'), PieceName("Single"));
        EXPECT_FALSE(Slot('A')->IsClone());
        EXPECT_TRUE(Slot('B')->IsClone());
        EXPECT_EQ(GM().ShopPieceAPrice->Text, "7");
        EXPECT_EQ(GM().ShopPieceBPrice->Text, "12");
        EXPECT_EQ(GM().DrawIndex(), 0);
        ASSERT_EQ(Events("draw").size(), before + static_cast<size_t>(i) + 1);
        EXPECT_EQ(Events("draw").back()["index"], 0);
    }
}

TEST_F(ShopTest, SlotANeverShowsTheMarkAndIsPlainSlotBAlwaysShowsItAndIsLightBlue) {
    for (size_t i = 0; i < _names.size(); ++i) {
        SCOPED_TRACE(_names[i].first + " / " + _names[i].second);
        // The first entry is already on show from the fixture; drawing again would shift every
        // pair by one.
        if (i > 0) GM().Draw();
        Step(2);  // past the pieces' first frame, where their cells get their art
        Piece& a = *Slot('A');
        Piece& b = *Slot('B');
        EXPECT_FALSE(a.x2Text->ActiveSelf());
        EXPECT_TRUE(b.x2Text->ActiveSelf());
        EXPECT_TRUE(b.x2Text->ActiveInHierarchy());
        EXPECT_EQ(Tint('A'), k_Plain);
        EXPECT_EQ(Tint('B'), k_CloneBlue);
    }
}

// A piece the purse cannot pay for looks it: its cells and everything on it greyed, its price red; it
// turns back the moment the coins are there, and the other piece keeps its own look.
TEST_F(ShopTest, APieceThePurseCannotPayForIsGreyedWithARedPriceForAsLongAsItLacks) {
    Step(2);
    Piece& a = *Slot('A');
    Piece& b = *Slot('B');
    // The cases below need a purse that can pay for A but not for B, which exists only if B costs
    // more.
    ASSERT_LT(a.Price, b.Price);
    ASSERT_TRUE(b.PriceLabel);
    const Rgba plain = b.PriceLabel->Color;
    // In turn: only B is short, neither is short with B exactly payable, both are short, neither
    // is short, both are short. The order makes each piece change its look in both directions.
    const int cases[] = {b.Price - 1, b.Price, a.Price - 1, b.Price + 5, 0};
    for (int coins : cases) {
        SCOPED_TRACE(coins);
        // Set directly, past AddSoftCoin, so the pieces have to notice the purse themselves within
        // one frame.
        GameManager::s_Player->SoftCoins = coins;
        Step();
        for (Piece* p : {&a, &b}) {
            const bool short_ = coins < p->Price;
            EXPECT_EQ(p->LooksUnaffordable(), short_);
            EXPECT_EQ(p->PriceLabel->Color, short_ ? Piece::k_PriceShort : Piece::k_PriceOk);
            // An affordable piece goes back to its own tint, not to a common white: the clone in
            // slot B has to be light blue again.
            EXPECT_EQ(Tint(p == &a ? 'A' : 'B'), Str(short_ ? Piece::k_Unaffordable : p->LandTint()));
        }
        EXPECT_EQ(b.x2Text->GetComponent<SpriteRenderer>()->Color.r,
                  coins < b.Price ? Piece::k_Unaffordable.r : 1.0f);
    }
    EXPECT_EQ(plain, Piece::k_PriceOk);
}

TEST_F(ShopTest, TheShopSlidesAwayOnCloseAndBackInAfterADraw) {
    // Lets the opening slide finish, so that the shop rests at z -5.5 before it is closed.
    Step(10);
    EXPECT_TRUE(GM().ShopOpen());
    EXPECT_NEAR(GM().ShopTransform->Position().z, -5.5f, 1e-4f);

    GM().CloseShop();
    // The open flag turns at once, while the shop itself still has to move.
    EXPECT_FALSE(GM().ShopOpen());
    // Four of the slide's nine frames: the shop must be strictly between -5.5 and -9, which a jump
    // would not be.
    Step(4);
    float z = GM().ShopTransform->Position().z;
    EXPECT_LT(z, -5.5f);
    EXPECT_GT(z, -9.0f);
    Step(5);  // 0.3 s
    EXPECT_NEAR(GM().ShopTransform->Position().z, -9.0f, 1e-4f);

    GM().Draw();
    EXPECT_TRUE(GM().ShopOpen());
    Step(4);
    z = GM().ShopTransform->Position().z;
    EXPECT_GT(z, -9.0f);
    EXPECT_LT(z, -5.5f);
    Step(5);
    EXPECT_NEAR(GM().ShopTransform->Position().z, -5.5f, 1e-4f);
    EXPECT_NEAR(_engine->StateSnapshot()["shop"]["z"].get<double>(), -5.5, 1e-4);
}

TEST_F(ShopTest, WaitingTroopsStandOnTheSpawnPointsAndRideWithThePiece) {
    Piece& piece = *Slot('A');
    ASSERT_GE(piece.SpawnPositions.size(), 5u);
    std::vector<Agent*> waiting = WaitingIn('A');
    ASSERT_EQ(waiting.size(), 5u);
    for (Agent* a : waiting) {
        EXPECT_EQ(a->Data.Type, skerry::AgentType::PlayerMelee1);
        EXPECT_TRUE(a->IsPlayer);
        EXPECT_TRUE(a->Object().ActiveInHierarchy());
    }
    // One troop on each of the first five points.
    std::vector<Agent*> onSpot;
    for (size_t i = 0; i < 5; ++i) {
        Vec3 spot = piece.SpawnPositions[i]->Position();
        std::vector<Agent*> here;
        // The limit is on the squared distance, so 1e-8 means within 0.0001 units of the point.
        for (Agent* a : waiting)
            if ((a->Object().Position() - spot).SqrMagnitude() < 1e-8f) here.push_back(a);
        // Exactly one troop per point rules out two on the same spot. It also pairs onSpot[i] with
        // SpawnPositions[i] for the later checks.
        ASSERT_EQ(here.size(), 1u) << "spot " << i;
        onSpot.push_back(here[0]);
    }
    // Compares with where the points are now, not where they were, so it holds only if the troops
    // moved along with the piece.
    auto stillOnTheirSpots = [&](const std::string& when) {
        for (size_t i = 0; i < 5; ++i)
            ExpectNear(onSpot[i]->Object().Position(), piece.SpawnPositions[i]->Position(), 1e-4f,
                       when + ", spot " + std::to_string(i));
        EXPECT_EQ(Agents().AgentsPlayer.size(), 2u) << when << ": only the two from the ship are listed";
    };

    // The shop sliding away carries them, and so does a drag.
    GM().CloseShop();
    Step(4);
    stillOnTheirSpots("while the shop slides");
    // Moves the piece's own object, so the troops must follow the piece and not only the shop.
    piece.Object().SetPosition(piece.Object().Position() + Vec3{1.5f, 0, 3});
    Step();
    stillOnTheirSpots("after the piece moved");
    // Nothing walks them off their points.
    Step(30);
    stillOnTheirSpots("a second later");
}

}  // namespace
