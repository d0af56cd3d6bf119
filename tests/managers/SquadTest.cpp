// Squads from the shop: five waiting troops merging into one, and every listed troop getting a twin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "game/Piece.h"
#include "managers/AgentManager.h"
#include "managers/GameManager.h"
#include "support/EngineFixture.h"
#include "support/FightHarness.h"
#include "support/GameEngine.h"

using namespace engine;
using skerry::Agent;
using skerry::AgentData;
using skerry::AgentManager;
using skerry::AgentType;
using skerry::GameManager;

namespace {

// Length of one step, since six steps make 0.2 s. It doubles as the timing tolerance: an event can
// only be stamped in some frame, so it may land up to one step from the nominal time.
constexpr double k_Frame = 1.0 / 30;

// Compares axis by axis with non-fatal checks, so one call reports each axis that is off. The
// tolerance bounds each axis on its own, not the distance between the points.
void ExpectNear(Vec3 got, Vec3 want, float tolerance, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

// All land, in Explore, with the two troops from the ship still listed until a troop is added.
class SquadTest : public ::testing::Test {
protected:
    // Dereferences the instance unchecked, so it may be called only once the harness has a game
    // manager.
    GameManager& GM() { return *GameManager::s_Instance; }
    AgentManager& Agents() { return *AgentManager::s_Instance; }
    // Read just before an action and subtracted from an event's "t", which gives the delay the
    // timing checks use.
    double Now() { return _h.E().GetTime().RealTime(); }
    // Returns copies of the matching events in report order, so back() is the newest. The search
    // covers the whole report, so a test interested in one action has to note the count
    // beforehand.
    std::vector<nlohmann::json> Events(const std::string& kind) {
        std::vector<nlohmann::json> out;
        for (auto& e : _h.E().GetReport().Events())
            if (e["kind"] == kind) out.push_back(e);
        return out;
    }
    // The pooled troop whose object has this id.
    Agent* ById(int id) {
        // A pool entry whose object has been destroyed gives null and is skipped. Troops that are
        // switched off are still found as long as the pool holds them.
        for (auto& ref : Agents().Pool->poolObjects)
            if (Agent* a = ref.Get(); a && a->Object().Id() == id) return a;
        return nullptr;
    }
    // Counts instead of merely searching, so a troop listed twice fails a check for 1 just as a
    // missing one does.
    int TimesListed(const Agent* a, const std::vector<Ref<Agent>>& list) {
        return static_cast<int>(
            std::count_if(list.begin(), list.end(), [a](const Ref<Agent>& r) { return r.Get() == a; }));
    }
    // The first of the three trailing flags decides the listing: the last test in this file passes
    // true there for its listed enemy and false for its unlisted troop.
    Agent* SpawnUnlisted(AgentType type, Vec3 at) {
        return Agents().Spawn(*AgentData::Find(type), true, at, false, false, false);
    }

    skerry_test::FightHarness _h;
};

// ---- the five of a spawn piece

TEST_F(SquadTest, FiveTroopsRunTogetherVanishAndOneNewTroopStandsAtTheirCentre) {
    // The raw pointers are what ActivateAgents takes; the Refs are kept for the checks after the
    // merge.
    std::vector<Agent*> five;
    std::vector<Ref<Agent>> refs;
    for (float x : {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f}) {
        Agent* a = SpawnUnlisted(AgentType::PlayerMelee1, {x, 0, 2});
        ASSERT_TRUE(a);
        five.push_back(a);
        refs.emplace_back(a);
    }
    _h.StepSeconds(0.3);
    // The mean of the starting places: x is (-1 - 0.5 + 0 + 0.5 + 1) / 5 = 0, and z is 2 for all
    // five.
    const Vec3 centre{0, 0, 2};
    // Both lists are copied, not referenced; otherwise the comparisons below would compare a list
    // with itself.
    const auto playerBefore = Agents().AgentsPlayer;
    const auto allBefore = Agents().Agents;
    ASSERT_EQ(playerBefore.size(), 2u) << "the two from the ship";
    const size_t coinsBefore = Events("coin").size();

    const double t0 = Now();
    GM().ActivateAgents(five);
    _h.Step(6);  // 0.2 s: half-way, with the outer ones closer to the centre than they were
    // The first troop started at x = -1, so |x| between 0.01 and 0.9 means it has set off but not
    // yet arrived.
    EXPECT_LT(std::fabs(five[0]->Object().Position().x), 1.0f - 0.1f);
    EXPECT_GT(std::fabs(five[0]->Object().Position().x), 0.01f);
    _h.Step(6);  // 0.4 s: there, and gone
    for (size_t i = 0; i < 5; ++i) {
        ExpectNear(five[i]->Object().Position(), centre, 1e-3f, "troop " + std::to_string(i));
        EXPECT_FALSE(five[i]->Object().ActiveInHierarchy()) << i;
    }
    // Between the run and the new troop nobody new is listed.
    for (int f = 0; f < 30 && Events("merge").empty(); ++f) {
        // Checked before each step until the merge is reported, and on whole lists, so a swap or
        // reordering fails as well as an addition. The loop gives up after 30 frames, and the
        // count below then fails.
        ASSERT_EQ(Agents().AgentsPlayer, playerBefore) << "at " << Now() - t0 << " s";
        ASSERT_EQ(Agents().Agents, allBefore) << "at " << Now() - t0 << " s";
        _h.Step();
    }
    auto merges = Events("merge");
    ASSERT_EQ(merges.size(), 1u);
    // Accepts roughly 0.467 to 0.533 s after the call; the extra 1e-6 absorbs rounding.
    EXPECT_NEAR(merges[0]["t"].get<double>() - t0, 0.5, k_Frame + 1e-6);

    ASSERT_EQ(Agents().AgentsPlayer.size(), playerBefore.size() + 1);
    Agent* merged = ById(merges[0]["id"].get<int>());
    ASSERT_TRUE(merged);
    // The new troop is appended, so the two from the ship keep their places at the front.
    EXPECT_EQ(Agents().AgentsPlayer.back().Get(), merged);
    EXPECT_EQ(TimesListed(merged, Agents().Agents), 1);
    EXPECT_EQ(merged->Data.Type, AgentType::PlayerMelee1);
    EXPECT_TRUE(merged->IsPlayer);
    ExpectNear(merged->Object().Position(), centre, 1e-3f, "the new troop");
    auto fx = Events("fx");
    ASSERT_FALSE(fx.empty());
    EXPECT_EQ(fx.back()["name"], "CreateFX");
    ExpectNear({fx.back()["pos"][0].get<float>(), fx.back()["pos"][1].get<float>(),
                fx.back()["pos"][2].get<float>()},
               centre, 1e-4f, "the creation effect");
    // The other four stay gone, and the ones the pool did not hand out again are off.
    for (auto& r : refs) {
        if (r.Get() == merged) continue;
        EXPECT_FALSE(r->Object().ActiveInHierarchy());
    }
    // Vanishing in a merge must not count as falling: no coins are paid out and no death is
    // reported.
    EXPECT_EQ(Events("coin").size(), coinsBefore);
    EXPECT_TRUE(Events("death").empty());

    // Another 30 frames would expose a second merge or a late listing.
    _h.StepSeconds(1);
    EXPECT_EQ(Events("merge").size(), 1u);
    EXPECT_EQ(Agents().AgentsPlayer.size(), playerBefore.size() + 1);
}

// The merge outlasts the piece that started it, so the troops must be moved off the piece before
// it is destroyed. The test checks that hand-over first, then the same 0.5 s merge as above.
TEST_F(SquadTest, APlacedSpawnPiecesTroopsOutliveThePieceAndMergeWhereTheyStood) {
    skerry::Piece* piece = nullptr;
    SceneObject* slot = GM().ShopPieceAParent.Get();
    for (int i = 0; i < slot->ChildCount() && !piece; ++i)
        piece = slot->Child(i)->GetComponent<skerry::Piece>();
    ASSERT_TRUE(piece);
    ASSERT_TRUE(piece->OnPlace);
    // Held over the map at the size a drag gives it.
    piece->Object().SetPosition({0.5f, 0, 1});
    // The enlarged scale matters: a troop that kept its size from the piece would fail the size
    // check further down.
    piece->Object().SetLocalScale({1.2f, 1.2f, 1.2f});
    _h.Step();
    std::vector<Ref<Agent>> five;
    float sumX = 0, sumZ = 0;
    for (Agent* a : piece->Object().GetComponentsInChildren<Agent>(true)) {
        five.emplace_back(a);
        // The centre is worked out from where the troops really stand, and before OnPlace, because
        // they start running together afterwards.
        sumX += a->Object().Position().x;
        sumZ += a->Object().Position().z;
    }
    ASSERT_EQ(five.size(), 5u);
    const Vec3 centre{sumX / 5, 0, sumZ / 5};
    const size_t listed = Agents().AgentsPlayer.size();

    // What a drop does: run the placement, destroy the piece 0.05 s later.
    const double t0 = Now();
    piece->OnPlace();
    // A Ref goes null once its object is destroyed, which lets the test confirm the destruction.
    // The raw piece pointer must not be used after that.
    Ref<SceneObject> pieceObject = &piece->Object();
    _h.Step();
    pieceObject->Destroy();
    _h.Step(2);  // 0.1 s
    ASSERT_FALSE(pieceObject.Get());
    // The troop's own size, without the 1.2 of the held piece.
    const float fullSize = AgentData::Find(AgentType::PlayerMelee1)->Scale * Agent::k_BaseScaleX;
    for (auto& r : five) {
        ASSERT_TRUE(r.Get()) << "went down with the piece";
        // Being a child of the pool's object is what keeps the troop alive when the piece goes.
        EXPECT_EQ(r->Object().Parent(), &Agents().Pool->Object());
        ExpectNear(r->Object().LocalScale(), {fullSize, fullSize, fullSize}, 1e-4f, "scaled to its own size");
    }
    for (int f = 0; f < 30 && Events("merge").empty(); ++f) _h.Step();
    auto merges = Events("merge");
    ASSERT_EQ(merges.size(), 1u);
    EXPECT_NEAR(merges[0]["t"].get<double>() - t0, 0.5, k_Frame + 1e-6);
    Agent* merged = ById(merges[0]["id"].get<int>());
    ASSERT_TRUE(merged);
    ExpectNear(merged->Object().Position(), centre, 1e-3f, "the new troop");
    // None of the five was listed, so the merge adds exactly one.
    EXPECT_EQ(Agents().AgentsPlayer.size(), listed + 1);
}

// ---- clone pieces

class CloneTest : public SquadTest {
protected:
    void SetUp() override {
        for (Vec3 at : {Vec3{-1.5f, 0, 0}, Vec3{0, 0, 0}, Vec3{1.5f, 0, 0}})
            _sources.push_back(_h.Add(AgentType::PlayerMelee1, true, at));
        _h.StepSeconds(0.3);  // their scale-in; the two from the ship are off the lists by now
        ASSERT_EQ(Agents().AgentsPlayer.size(), 3u);
    }
    // Steps `seconds` of frames; checks each twin in the frame it comes, against where its source
    // stands then, and notes it with its place.
    void StepAndCheckTwins(double seconds) {
        // Adding 0.5 rounds to the nearest frame, so a single k_Frame gives 1 instead of being cut
        // to 0 by a rounding error, and 0.5 s gives 15.
        for (int f = 0; f < static_cast<int>(seconds * 30 + 0.5); ++f) {
            // Events from this index on were added by the coming step, which also copes with
            // several twins in one frame.
            size_t seen = Events("clone").size();
            _h.Step();
            auto clones = Events("clone");
            for (size_t i = seen; i < clones.size(); ++i) {
                Agent* source = ById(clones[i]["source"].get<int>());
                Agent* twin = ById(clones[i]["id"].get<int>());
                // A fatal assertion leaves only this helper and the calling test carries on, so
                // the tests check the maps themselves afterwards.
                ASSERT_TRUE(source && twin);
                _twinPlace[source] = twin->Object().Position();
                _twinOf[source] = twin;
                ExpectNear(twin->Object().Position(), source->Object().Position(), 1e-4f,
                           "where its source stands");
            }
        }
    }

    std::vector<Agent*> _sources;
    std::map<Agent*, Agent*> _twinOf;
    std::map<Agent*, Vec3> _twinPlace;
};

TEST_F(CloneTest, ThreeTroopsBecomeSixWithinFourTenthsOfASecondEachTwinWhereItsSourceStandsThen) {
    // One walks, one is carried off by hand after the call, one stands.
    _sources[0]->SetDestination({-1.5f, 0, 3}, false, true);
    const double t0 = Now();
    GM().CloneAgents();
    // Moved after the call on purpose: a twin at the new place shows that the position is read
    // when the twin is made, not when cloning was requested.
    _sources[1]->Object().SetPosition({0, 0, 2});
    std::vector<size_t> counts;
    for (int f = 0; f < 13; ++f) {
        StepAndCheckTwins(k_Frame);
        counts.push_back(Agents().AgentsPlayer.size());
    }
    EXPECT_EQ(counts.back(), 6u);
    for (size_t i = 0; i < counts.size(); ++i) {
        EXPECT_LE(counts[i], 6u) << i;
        // Frame i ends (i + 1) / 30 s after the call, so frame 4 ends at 0.167 s and frame 5 is
        // the first that can reach 0.2 s.
        if (i < 5) {
            EXPECT_EQ(counts[i], 3u) << "before 0.2 s, frame " << i;
        }
    }
    auto clones = Events("clone");
    ASSERT_EQ(clones.size(), 3u);
    for (auto& c : clones) {
        double dt = c["t"].get<double>() - t0;
        EXPECT_GE(dt, 0.2 - 1e-6) << c.dump();
        EXPECT_LE(dt, 0.4 + k_Frame + 1e-6) << c.dump();
    }
    // Must come before the lookups below, since operator[] on the map would add a null entry for a
    // source without a twin.
    ASSERT_EQ(_twinOf.size(), 3u) << "one twin per source";
    for (Agent* s : _sources) {
        Agent* twin = _twinOf[s];
        ASSERT_TRUE(twin);
        EXPECT_NE(twin, s);
        EXPECT_TRUE(twin->IsPlayer);
        EXPECT_EQ(TimesListed(twin, Agents().AgentsPlayer), 1);
        EXPECT_EQ(TimesListed(twin, Agents().Agents), 1);
    }
    ExpectNear(_twinPlace[_sources[1]], {0, 0, 2}, 0.05f, "where the carried one was put");
    EXPECT_GT(_twinPlace[_sources[0]].z, 0.05f) << "the walking one had moved on";
    // Each goes where its source goes.
    _h.Step(3);
    ExpectNear(_twinOf[_sources[0]]->Destination(), _sources[0]->Destination(), 0.05f, "the walker's twin");

    _h.StepSeconds(1);
    EXPECT_EQ(Agents().AgentsPlayer.size(), 6u);
    EXPECT_EQ(Events("clone").size(), 3u);
    EXPECT_EQ(Events("fx").size(), 3u);
}

TEST_F(CloneTest, ATroopThatFallsBeforeItsTurnIsStillClonedWhereItFell) {
    GM().CloneAgents();
    Agent* dying = _sources[1];
    dying->Object().SetPosition({0.5f, 0, 2.5f});
    _h.Step();
    const Vec3 fell = dying->Object().Position();
    // Damage equal to the remaining health is enough to kill.
    dying->TakeDamage(dying->Health);
    ASSERT_EQ(dying->State(), skerry::TroopState::Die);
    // Fourteen frames, about 0.467 s, which reaches past the latest twin time of 0.4 s plus one
    // frame.
    StepAndCheckTwins(0.45);
    ASSERT_EQ(_twinOf.count(dying), 1u);
    Agent* twin = _twinOf[dying];
    ExpectNear(_twinPlace[dying], fell, 0.02f, "where it fell");
    EXPECT_NE(twin, dying);
    EXPECT_EQ(twin->Health, AgentData::Find(AgentType::PlayerMelee1)->TotalHealth);
    _h.StepSeconds(0.3);  // the fallen one has left the lists
    // Three sources and three twins, less the fallen one.
    EXPECT_EQ(Agents().AgentsPlayer.size(), 5u);
    EXPECT_EQ(TimesListed(dying, Agents().AgentsPlayer), 0);
    EXPECT_EQ(TimesListed(twin, Agents().AgentsPlayer), 1);
}

TEST_F(CloneTest, ATroopListedAfterTheCallGetsNoTwin) {
    GM().CloneAgents();
    _h.Step();
    Agent* late = _h.Add(AgentType::PlayerMelee1, true, {0, 0, 2});
    StepAndCheckTwins(0.5);
    EXPECT_EQ(_twinOf.count(late), 0u);
    EXPECT_EQ(_twinOf.size(), 3u);
    // Three sources, the late troop and three twins make seven.
    EXPECT_EQ(Agents().AgentsPlayer.size(), 3u + 1u + 3u);
}

TEST_F(CloneTest, ATwinIsOfItsSourcesCurrentKindAtFullHealth) {
    struct Case {
        const char* what;
        AgentType type;
        bool levelUp;
        int damage;
    };
    const Case cases[] = {
        {"damaged first-level melee", AgentType::PlayerMelee1, false, 3},
        {"second-level melee", AgentType::PlayerMelee2, false, 0},
        {"damaged second-level ranged", AgentType::PlayerRange2, false, 5},
        {"levelled up in play", AgentType::PlayerMelee1, true, 1},
    };
    std::vector<std::pair<Agent*, const Case*>> caseOf;
    for (const Case& c : cases) {
        // The index is the number of troops placed so far, which sets them one unit apart from x =
        // -1.5.
        Agent* a = _h.Add(c.type, true, {-1.5f + static_cast<float>(caseOf.size()), 0, 2});
        if (c.levelUp) {
            _h.StepSeconds(0.3);
            a->LevelUp();
        }
        caseOf.emplace_back(a, &c);
    }
    _h.StepSeconds(0.3);
    for (auto& [a, c] : caseOf) {
        // Wounds come after any level-up, so they are taken off the health of the kind the twin
        // should copy.
        if (c->damage) a->TakeDamage(c->damage);
        ASSERT_GT(a->Health, 0) << c->what;
    }
    GM().CloneAgents();
    StepAndCheckTwins(0.45);
    for (auto& [a, c] : caseOf) {
        SCOPED_TRACE(c->what);
        // Looked up by source because the three troops from SetUp are cloned too.
        ASSERT_EQ(_twinOf.count(a), 1u);
        Agent* twin = _twinOf[a];
        AgentType want = c->levelUp ? AgentType::PlayerMelee2 : c->type;
        ASSERT_EQ(a->Data.Type, want);
        EXPECT_EQ(twin->Data.Type, want);
        EXPECT_EQ(twin->Health, AgentData::Find(want)->TotalHealth);
        EXPECT_EQ(twin->Data.Health, AgentData::Find(want)->TotalHealth);
        EXPECT_EQ(a->Health, AgentData::Find(want)->TotalHealth - c->damage) << "the source keeps its wounds";
        EXPECT_TRUE(twin->IsPlayer);
    }
}

// Before the ship docks nobody is on the player's list.
class CloneWithoutPlayerTroopsTest : public ::testing::Test {
protected:
    // The manager and its map may take some frames to appear, so this waits up to 60 and then
    // insists that the game is still in Init.
    void SetUp() override {
        _engine = skerry_test::MakeGameEngine(_dir.Path(), 4);
        for (int i = 0; i < 60 && !(GameManager::s_Instance && GameManager::s_Instance->Map); ++i)
            _engine->Frame();
        ASSERT_TRUE(GameManager::s_Instance && GameManager::s_Instance->Map);
        ASSERT_EQ(GameManager::s_GameState, skerry::GameState::Init);
    }
    void TearDown() override { _engine.reset(); }
    skerry_test::TempDir _dir;
    std::unique_ptr<Engine> _engine;
};

TEST_F(CloneWithoutPlayerTroopsTest, NothingHappensWithOnlyEnemiesAndUnlistedTroops) {
    AgentManager& m = *AgentManager::s_Instance;
    ASSERT_TRUE(m.AgentsPlayer.empty());
    // A listed enemy and an unlisted player troop, as the shop's would be: neither is the player's squad.
    ASSERT_TRUE(m.Spawn(*AgentData::Find(AgentType::EnemyMelee1), false, {1, 0, 1}, true, true, false));
    ASSERT_TRUE(m.Spawn(*AgentData::Find(AgentType::PlayerMelee1), true, {-1, 0, 1}, false, true, false));
    for (int i = 0; i < 10; ++i) _engine->Frame();
    const nlohmann::json before = _engine->StateSnapshot()["troops"];
    // Marks the end of the report so far; the loop at the end looks only at events from here on.
    const size_t events = _engine->GetReport().Events().size();
    GameManager::s_Instance->CloneAgents();
    // Twenty frames are about 0.67 s, well past the 0.4 s in which twins would come.
    for (int i = 0; i < 20; ++i) _engine->Frame();
    const nlohmann::json after = _engine->StateSnapshot()["troops"];
    EXPECT_EQ(after.size(), before.size());
    EXPECT_TRUE(m.AgentsPlayer.empty());
    EXPECT_EQ(m.AgentsOpp.size(), 1u);
    const auto& all = _engine->GetReport().Events();
    for (size_t i = events; i < all.size(); ++i) {
        EXPECT_NE(all[i]["kind"], "clone") << all[i].dump();
        EXPECT_NE(all[i]["kind"], "spawn") << all[i].dump();
    }
    EXPECT_EQ(GameManager::s_GameState, skerry::GameState::Init);
}

}  // namespace
