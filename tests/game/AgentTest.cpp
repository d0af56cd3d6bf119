// Troop behaviour on the real game scene: targeting, reach, attack timing, damage, death and reward,
// removal, level-up, set-up releasing attackers, a cleared target, facing, draw order, giving up a path,
// boarding, and the pool handing a troop out again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/ModelAnimator.h"
#include "engine/NavAgent.h"
#include "engine/render/SpriteRenderer.h"
#include "game/Map.h"
#include "game/Piece.h"
#include "game/PieceTemplate.h"
#include "managers/AgentManager.h"
#include "managers/GameManager.h"
#include "support/EngineFixture.h"
#include "support/FightHarness.h"
#include "support/GameEngine.h"
#include "support/GameStateSeam.h"

using namespace engine;
using namespace skerry;
using skerry_test::FightHarness;

namespace {

AgentManager& Manager() {
    return *AgentManager::s_Instance;
}
bool Listed(const std::vector<Ref<Agent>>& list, const Agent* a) {
    return std::any_of(list.begin(), list.end(), [a](const Ref<Agent>& r) { return r.Get() == a; });
}

TEST(AgentTest, FirstStrikeComesHalfAnIntervalAfterReachingAttack) {
    FightHarness h;
    Agent* player = h.Add(AgentType::PlayerMelee1, true, {0, 0, 0});
    Agent* enemy = h.Add(AgentType::EnemyMelee2, false, {0.5f, 0, 0});
    h.StartFight();
    int frames = 0;
    while (player->State() != TroopState::Attack && frames < 30) {
        h.Step();
        ++frames;
    }
    ASSERT_EQ(player->State(), TroopState::Attack);
    // The frame that reaches Attack already counts: the 15th frame in Attack, 0.5 s of it, strikes.
    int health = enemy->Health;
    h.Step(13);
    EXPECT_EQ(enemy->Health, health);
    h.Step(1);
    EXPECT_EQ(enemy->Health, health - 10);
    h.StepSeconds(1.0);
    EXPECT_EQ(enemy->Health, health - 20);  // then once a second
}

TEST(AgentTest, NearestTargetWinsTiesGoToTheEarlierInTheListAndTargetsStick) {
    FightHarness h;
    Agent* player = h.Add(AgentType::PlayerRange1, true, {0, 0, 0});
    Agent* first = h.Add(AgentType::EnemyMelee1, false, {-1.5f, 0, 1});
    Agent* second = h.Add(AgentType::EnemyMelee1, false, {1.5f, 0, 1});
    h.StartFight();
    h.Step();
    EXPECT_EQ(player->Target(), first);  // equally near: the first listed
    EXPECT_EQ(first->Attackers.size(), 1u);
    second->Object().SetPosition({0.3f, 0, 0});  // nearer now, but the target is still targetable
    h.Step();
    EXPECT_EQ(player->Target(), first);
}

TEST(AgentTest, DamageStopsAtZeroAndAnEnemysDeathPaysOneCoinOnArrival) {
    FightHarness h;
    Agent* player = h.Add(AgentType::PlayerMelee1, true, {-2, 0, 3});
    Agent* enemy = h.Add(AgentType::EnemyMelee1, false, {2, 0, 3});
    h.StartFight();
    int coins = GameManager::s_Player->SoftCoins;
    EXPECT_TRUE(enemy->TakeDamage(25));
    EXPECT_EQ(enemy->Health, 0);
    EXPECT_EQ(enemy->State(), TroopState::Die);
    EXPECT_FALSE(enemy->IsTargeteable);
    h.StepSeconds(0.4);
    EXPECT_TRUE(enemy->Object().ActiveSelf());
    h.StepSeconds(0.2);
    EXPECT_FALSE(enemy->Object().ActiveSelf());  // 0.5 s of death animation
    EXPECT_FALSE(Listed(Manager().AgentsOpp, enemy));
    EXPECT_EQ(h.CountEvents("fx"), 1);
    EXPECT_EQ(GameManager::s_Player->SoftCoins, coins);  // not before the icon arrives
    h.StepSeconds(3);
    EXPECT_EQ(GameManager::s_Player->SoftCoins, coins + 1);
    EXPECT_EQ(h.CountEvents("coin"), 1);
    // A player troop's death pays nothing.
    Agent* other = h.Add(AgentType::PlayerMelee1, true, {-2, 0, 2});
    h.StepSeconds(0.3);
    other->TakeDamage(100);
    h.StepSeconds(3);
    EXPECT_EQ(h.CountEvents("coin"), 1);
    EXPECT_TRUE(Listed(Manager().AgentsPlayer, player));
}

TEST(AgentTest, RemoveIsSilentAndDelistsInTheNextLateFrame) {
    FightHarness h;
    h.Add(AgentType::PlayerMelee1, true, {-2, 0, 3});
    Agent* enemy = h.Add(AgentType::EnemyMelee1, false, {2, 0, 3});
    h.StepSeconds(0.5);
    int fx = h.CountEvents("fx");
    enemy->Remove();
    EXPECT_FALSE(enemy->Object().ActiveSelf());
    EXPECT_TRUE(Listed(Manager().AgentsOpp, enemy));
    h.Step();
    EXPECT_FALSE(Listed(Manager().AgentsOpp, enemy));
    h.StepSeconds(2);
    EXPECT_EQ(h.CountEvents("fx"), fx);
    EXPECT_EQ(h.CountEvents("coin"), 0);
}

TEST(AgentTest, LevelUpOnlyFromTheFirstLevel) {
    FightHarness h;
    Agent* a = h.Add(AgentType::PlayerMelee1, true, {0, 0, 0});
    Agent* b = h.Add(AgentType::PlayerMelee2, true, {1, 0, 0});
    h.StepSeconds(0.5);
    int fx = h.CountEvents("fx");
    b->LevelUp();
    EXPECT_EQ(b->Data.Type, AgentType::PlayerMelee2);
    EXPECT_EQ(h.CountEvents("fx"), fx);
    a->LevelUp();
    EXPECT_EQ(a->Data.Type, AgentType::PlayerMelee2);
    EXPECT_EQ(a->Health, 50);
    EXPECT_EQ(h.CountEvents("fx"), fx + 1);
    EXPECT_FALSE(a->IsTargeteable);  // scaling in again
    h.StepSeconds(0.3);
    EXPECT_NEAR(std::fabs(a->Object().LocalScale().x), 0.52f, 1e-4);
    EXPECT_TRUE(a->IsTargeteable);
}

// Reach is measured in a straight line and includes its end: a target exactly at AttackRange is struck,
// one a little beyond is walked to.
TEST(AgentTest, ATargetExactlyAtReachIsInReach) {
    for (AgentType type : {AgentType::PlayerMelee1, AgentType::PlayerRange1})
        for (float beyond : {0.0f, 0.02f}) {
            SCOPED_TRACE(std::string(ToString(type)) + (beyond > 0 ? " beyond reach" : " at reach"));
            FightHarness h;
            Agent* a = h.Add(type, true, {-1, 0, 0});
            Agent* target = h.Add(AgentType::EnemyMelee2, false, {1, 0, 0});
            h.StartFight();
            const float y = a->Object().Position().y;
            a->Object().SetPosition({0, y, 0});
            target->Object().SetPosition({a->Data.AttackRange + beyond, y, 0});
            h.Step();
            ASSERT_EQ(a->Target(), target);
            EXPECT_EQ(a->State(), beyond > 0 ? TroopState::Move : TroopState::Attack);
        }
}

// Set-up begins a troop's life afresh, also for a level-up in the middle of a fight or a troop the pool
// hands out again: it forgets its own target, and whoever aimed at it lets go at once.
TEST(AgentTest, SetUpForgetsTheOldTargetAndReleasesItsAttackers) {
    {
        FightHarness h;
        Agent* player = h.Add(AgentType::PlayerMelee1, true, {0, 0, 0});
        Agent* other = h.Add(AgentType::PlayerMelee1, true, {-2.5f, 0, 3});
        Agent* enemy = h.Add(AgentType::EnemyMelee2, false, {0.4f, 0, 0});
        h.StartFight();
        h.Step();
        ASSERT_EQ(enemy->Target(), player);
        ASSERT_EQ(player->Target(), enemy);
        player->LevelUp();
        EXPECT_EQ(enemy->Target(), nullptr);
        EXPECT_EQ(enemy->State(), TroopState::Idle);
        EXPECT_EQ(player->Target(), nullptr);
        EXPECT_TRUE(player->Attackers.empty());
        h.Step();
        EXPECT_EQ(enemy->Target(), other);  // the levelled troop is not targetable while it grows in
    }
    {
        // An enemy taken away and handed out again as a player troop must not keep aiming at the
        // player troop it had targeted: that one is on its own side now.
        FightHarness h;
        Agent* player = h.Add(AgentType::PlayerMelee1, true, {0, 0, 0});
        Agent* enemy = h.Add(AgentType::EnemyMelee1, false, {0.4f, 0, 0});
        Agent* far = h.Add(AgentType::EnemyMelee1, false, {2.5f, 0, 3});
        h.StartFight();
        h.Step();
        ASSERT_EQ(enemy->Target(), player);
        enemy->Remove();
        h.HandOutNext(enemy);
        Agent* reused =
            Manager().Spawn(*AgentData::Find(AgentType::PlayerMelee1), true, {0.4f, 0, 0}, true, true, false);
        ASSERT_EQ(reused, enemy);
        h.StepSeconds(0.4);
        EXPECT_EQ(reused->Target(), far);
    }
}

TEST(AgentTest, BothSidesEmptiedInOneFrameIsADefeatAndInitHoldsRemovals) {
    FightHarness h;
    Agent* player = h.Add(AgentType::PlayerMelee1, true, {-2, 0, 3});
    Agent* enemy = h.Add(AgentType::EnemyMelee1, false, {2, 0, 3});
    h.StartFight();
    skerry_test::GameStateSeam::Set(GameState::Init);
    player->Remove();
    enemy->Remove();
    h.StepSeconds(0.5);
    EXPECT_EQ(Manager().AgentsToRemove.size(), 2u);  // held while in Init
    skerry_test::GameStateSeam::Set(GameState::Combat);
    h.Step();
    EXPECT_EQ(GameManager::s_GameState, GameState::GameOver);
    bool sawExplore = false;
    bool afterCombat = false;
    for (auto& e : h.E().GetReport().Events()) {
        if (e["kind"] != "state") continue;
        if (e["value"] == "Combat")
            afterCombat = true;
        else if (afterCombat && e["value"] == "Explore")
            sawExplore = true;
    }
    EXPECT_FALSE(sawExplore);
}

TEST(AgentTest, ATroopSentToTheShipBoardsAndStaysListed) {
    FightHarness h;
    Agent* a = h.Add(AgentType::PlayerMelee1, true, {-2, 0, 4});
    h.StepSeconds(0.5);
    a->SetDestination({-2, 0, 5.2f}, true, true);
    EXPECT_TRUE(a->MovingToShip());
    h.StepSeconds(3);
    EXPECT_FALSE(a->MovingToShip());
    EXPECT_EQ(a->State(), TroopState::Spawn);
    EXPECT_FALSE(a->Object().ActiveSelf());
    EXPECT_TRUE(Listed(Manager().AgentsPlayer, a));
    EXPECT_NE(GameManager::s_GameState, GameState::GameOver);
}

// A troop sent to the ship boards once what is left of its path is at most its stopping distance: equal
// counts as arrived, on that very frame. While it walks there, its stopping distance is set between two
// frames to the distance left plus `by`; the next frame's check sees exactly that pair.
TEST(AgentTest, ATroopBoardsWhenWhatIsLeftEqualsItsStoppingDistance) {
    const std::pair<float, bool> cases[] = {{-0.01f, false}, {0.0f, true}, {0.01f, true}};
    for (auto [by, boards] : cases) {
        SCOPED_TRACE(by);
        FightHarness h;
        Agent* a = h.Add(AgentType::PlayerMelee1, true, {-2, 0, 1});
        h.StepSeconds(0.5);
        a->SetDestination({-2, 0, 5.2f}, true, true);
        NavAgent& nav = *a->_agent;
        for (int frame = 0; frame < 150 && nav.RemainingDistance() > 1.5f; ++frame) h.Step();
        ASSERT_LE(nav.RemainingDistance(), 1.5f);
        ASSERT_GT(nav.RemainingDistance(), 1.0f);
        ASSERT_FALSE(nav.PathPending());
        ASSERT_GT(nav.Velocity().SqrMagnitude(), 0.01f);  // walking: it does not give up the path
        nav.SetStoppingDistance(nav.RemainingDistance() + by);
        h.Step();
        EXPECT_EQ(!a->MovingToShip(), boards);
        EXPECT_EQ(a->State() == TroopState::Spawn, boards);
        EXPECT_EQ(!nav.Enabled(), boards);
        EXPECT_EQ(!a->_collider->Enabled(), boards);
        EXPECT_EQ(!a->IsTargeteable, boards);
        if (boards) continue;
        // A little short of it, the troop walks the rest and boards then.
        for (int frame = 0; frame < 90 && a->MovingToShip(); ++frame) h.Step();
        EXPECT_FALSE(a->MovingToShip());
        EXPECT_EQ(a->State(), TroopState::Spawn);
    }
}

// The troop stops where it stands when its target goes (here: the target dies): it does not walk on to
// where the target was.
TEST(AgentTest, ClearingTheTargetClearsThePath) {
    FightHarness h;
    Agent* player = h.Add(AgentType::PlayerMelee1, true, {-2, 0, -2});
    Agent* enemy = h.Add(AgentType::EnemyMelee1, false, {2, 0, 3});
    h.StartFight();
    NavAgent& nav = *player->_agent;
    for (int frame = 0; frame < 60 && nav.Velocity().Magnitude() < 0.5f; ++frame) h.Step();
    ASSERT_EQ(player->Target(), enemy);
    ASSERT_EQ(player->State(), TroopState::Move);
    ASSERT_GE(nav.Velocity().Magnitude(), 0.5f);
    ASSERT_GT(nav.RemainingDistance(), 3.0f);

    enemy->Die();  // releases its attackers: ClearTarget
    EXPECT_EQ(player->Target(), nullptr);
    EXPECT_EQ(player->State(), TroopState::Idle);
    EXPECT_EQ(nav.RemainingDistance(), 0.0f);
    EXPECT_FALSE(nav.PathPending());
    EXPECT_EQ(nav.Velocity(), (Vec3{}));
    const Vec3 at = player->Object().Position();
    EXPECT_LT((nav.Destination() - at).Magnitude(), 1e-4f);
    // Through the rest of the fight and back to exploring, it stays there.
    h.StepSeconds(2);
    ASSERT_EQ(GameManager::s_GameState, GameState::Explore);
    EXPECT_LT((player->Object().Position() - at).Magnitude(), 0.02f);
}

// After the first strike each further one waits a whole AttackCooldown of the troop's own record, not a
// frame less: the strikes of a melee troop at a target that stands still and never falls, frame by
// frame. The roster's 1 s, and two more between frame counts (0.55 s is 16.5 frames, 1.75 s 52.5).
TEST(AgentTest, EachFurtherStrikeWaitsForTheCooldown) {
    ASSERT_EQ(AgentData::Find(AgentType::PlayerMelee1)->AttackCooldown, 1.0f);
    const std::pair<float, int> cases[] = {{1.0f, 30}, {0.55f, 17}, {1.75f, 53}};
    for (auto [cooldown, frames] : cases) {
        SCOPED_TRACE(cooldown);
        FightHarness h;
        Agent* a = h.Add(AgentType::PlayerMelee1, true, {0, 0, 0});
        Agent* target = h.Add(AgentType::EnemyMelee2, false, {0.4f, 0, 0});
        a->Data.AttackCooldown = cooldown;
        h.StartFight();
        h.Step();
        ASSERT_EQ(a->Target(), target);
        // It neither strikes back nor walks away.
        target->IsActive = false;
        target->_agent->SetEnabled(false);
        std::vector<int> strikes;
        for (int frame = 0; frame < 400 && strikes.size() < 4; ++frame) {
            target->Health = 1000;
            h.Step();
            ASSERT_EQ(a->State(), TroopState::Attack) << "frame " << frame;
            if (target->Health == 1000) continue;
            EXPECT_EQ(target->Health, 1000 - a->Data.Attack) << "one strike a frame at most";
            strikes.push_back(frame);
        }
        ASSERT_EQ(strikes.size(), 4u);
        for (size_t i = 1; i < strikes.size(); ++i)
            EXPECT_EQ(strikes[i] - strikes[i - 1], frames) << "between strikes " << i << " and " << i + 1;
    }
}

// A troop that died can be handed out again before the late pass delists it; an enemy reused as a
// player troop must stay listed on its new side and leave the old side's list.
TEST(AgentTest, ATroopReusedBeforeItsDelistingStaysListedOnItsNewSide) {
    FightHarness h;
    h.Add(AgentType::PlayerMelee1, true, {-2, 0, 3});
    Agent* enemy = h.Add(AgentType::EnemyMelee1, false, {2, 0, 3});
    h.Add(AgentType::EnemyMelee1, false, {2, 0, -2});  // keeps the fight going
    h.StartFight();
    enemy->Remove();  // deactivated now, delisted in the late pass
    h.HandOutNext(enemy);
    Agent* reused =
        Manager().Spawn(*AgentData::Find(AgentType::PlayerRange1), true, {0, 0, 0}, true, true, false);
    ASSERT_EQ(reused, enemy);
    h.Step();
    EXPECT_TRUE(Listed(Manager().AgentsPlayer, reused));
    EXPECT_TRUE(Listed(Manager().Agents, reused));
    EXPECT_FALSE(Listed(Manager().AgentsOpp, reused));
}

// A destination task ended by the troop's deactivation must not stop the next life's destination.
TEST(AgentTest, AReusedTroopStillGetsItsDestinationAfterAnEndedTask) {
    FightHarness h;
    Agent* a = h.Add(AgentType::PlayerMelee1, true, {0, 0, 0});
    h.StepSeconds(0.5);
    a->Object().SetActive(false);
    a->_agent->SetEnabled(false);
    a->Object().SetActive(true);
    a->SetDestination({1, 0, 1}, false, true);  // off the mesh: starts the waiting task
    EXPECT_TRUE(a->_destinationCR.IsRunning());
    a->Remove();  // deactivation ends the task; the handle stays set
    h.HandOutNext(a);
    Agent* again =
        Manager().Spawn(*AgentData::Find(AgentType::PlayerMelee1), true, {0, 0, 0}, true, false, false);
    ASSERT_EQ(again, a);
    again->_agent->SetEnabled(false);
    again->SetDestination({1.5f, 0, 1.5f}, false, true);
    h.StepSeconds(4);
    EXPECT_LE((again->Object().Position() - Vec3{1.5f, 0, 1.5f}).Magnitude(), 0.3f);
}

// The side a troop's picture faces on screen: +1 right (world +x), −1 left. Read from its body sprite's
// world transform, as drawing reads it: the art faces its own −x.
int DrawnSide(const Agent& a) {
    const SceneObject& body = a._animator->Object();
    float along = body.TransformPoint({-1, 0, 0}).x - body.TransformPoint({0, 0, 0}).x;
    if (const SpriteRenderer* sprite = a._animator->Target.Get(); sprite && sprite->FlipX) along = -along;
    return along > 0 ? 1 : -1;
}

// A troop in Attack must be drawn facing its target. A turn may wait out its cooldown (0.075 s), so a
// frame counts once the troop has been in Attack on the same target, on the same side, for over 0.1 s.
class AttackFacingCheck {
public:
    int frames = 0;
    int facingAway = 0;
    std::string first;

    void AfterFrame(int frame) {
        std::vector<Seen> next;
        for (auto& ref : AgentManager::s_Instance->Agents) {
            Agent* a = ref.Get();
            if (!a || a->State() != TroopState::Attack || !a->Target()) continue;
            float dx = a->Target()->Object().Position().x - a->Object().Position().x;
            if (std::fabs(dx) <= 0.1f) continue;  // straight above or below: either side will do
            Seen now{a, a->Target(), dx > 0, 1};
            for (const Seen& before : _seen)
                if (before.troop == a && before.target == now.target && before.right == now.right)
                    now.run = before.run + 1;
            next.push_back(now);
            if (now.run <= 3) continue;
            ++frames;
            if ((DrawnSide(*a) > 0) != now.right && facingAway++ == 0)
                first = std::string(ToString(a->Data.Type)) + " at frame " + std::to_string(frame);
        }
        _seen = std::move(next);
    }

private:
    struct Seen {
        Agent* troop;
        Targetable* target;
        bool right;
        int run;
    };
    std::vector<Seen> _seen;
};

TEST(AgentFacingTest, EveryAttackFrameOfAMixedFightFacesTheTarget) {
    FightHarness h;
    const std::pair<AgentType, Vec3> players[] = {{AgentType::PlayerMelee2, {-1.5f, 0, 0}},
                                                  {AgentType::PlayerRange2, {-2.5f, 0, 1}},
                                                  {AgentType::PlayerMelee1, {-1.0f, 0, 3}},
                                                  {AgentType::PlayerRange1, {-2.5f, 0, 3}}};
    const std::pair<AgentType, Vec3> enemies[] = {{AgentType::EnemyMelee2, {1.5f, 0, 3}},
                                                  {AgentType::EnemyMelee1, {1.0f, 0, 0}},
                                                  {AgentType::EnemyRange1, {2.5f, 0, 1}},
                                                  {AgentType::EnemyRange2, {2.5f, 0, 3.5f}}};
    for (auto& [type, at] : players) h.Add(type, true, at);
    for (auto& [type, at] : enemies) h.Add(type, false, at);
    h.StartFight();
    AttackFacingCheck check;
    for (int frame = 0; frame < 30 * 40 && GameManager::s_GameState == GameState::Combat; ++frame) {
        h.Step();
        check.AfterFrame(frame);
    }
    EXPECT_NE(GameManager::s_GameState, GameState::Combat) << "the fight should be over within 40 s";
    EXPECT_GE(check.frames, 100);
    EXPECT_EQ(check.facingAway, 0) << "of " << check.frames << " frames; first: " << check.first;
}

// The same on the first map through a real reveal: the enemies grow in and every troop shrinks for the
// close-up at the same moment, and the fight starts 2 s later.
TEST(AgentFacingTest, EveryAttackFrameOfARevealedFightFacesTheTarget) {
    skerry_test::TempDir dir;
    std::unique_ptr<Engine> e = skerry_test::MakeGameEngine(dir.Path(), 3);
    for (int i = 0; i < 200 && GameManager::s_GameState != GameState::Explore; ++i) e->Frame();
    ASSERT_EQ(GameManager::s_GameState, GameState::Explore);
    Map& map = *GameManager::s_Instance->Map;
    Tile& island = *map.TileAt({1, 2});
    island.Difficulty = 3;  // three melee skulls and a ranged one
    island.Setup(1, 2, TileType::hidden, TileContents::enemies);
    auto piece = e->GetAssets().Load<PieceTemplate>("Pieces/Single");
    Piece& single = *e->Instantiate(*piece->Template, Vec3{0, 0, -8}).GetComponent<Piece>();
    e->Frame();
    ASSERT_TRUE(map.AddPiece({1, 1}, single));
    for (int i = 0; i < 30 * 6 && GameManager::s_GameState != GameState::Combat; ++i) e->Frame();
    ASSERT_EQ(GameManager::s_GameState, GameState::Combat);
    AttackFacingCheck check;
    for (int frame = 0; frame < 30 * 40 && GameManager::s_GameState == GameState::Combat; ++frame) {
        e->Frame();
        check.AfterFrame(frame);
    }
    EXPECT_NE(GameManager::s_GameState, GameState::Combat) << "the fight should be over within 40 s";
    EXPECT_GE(check.frames, 60);
    EXPECT_EQ(check.facingAway, 0) << "of " << check.frames << " frames; first: " << check.first;
    e.reset();
}

// The close-up's shrinking and a level-up's growing in tween the troop's size; a turn made while either
// runs must be what is drawn when it ends, or the troop shows the wrong side until it turns twice.
TEST(AgentFacingTest, ATurnWhileShrinkingOrGrowingIsKept) {
    for (bool levelUp : {false, true}) {
        SCOPED_TRACE(levelUp ? "level-up" : "close-up");
        FightHarness h;
        Agent* a = h.Add(AgentType::PlayerMelee1, true, {1.5f, 0, 0});
        h.StepSeconds(0.5);
        ASSERT_EQ(a->FacingDirection, -1);
        ASSERT_EQ(DrawnSide(*a), 1);
        Map& map = *GameManager::s_Instance->Map;
        Vec2i left = map.WorldToTileCoords({-1.5f, 0, 0});
        Tile& tile = *map.TileAt(left);
        if (levelUp) {
            a->LevelUp();
            a->SetDestination(tile.Object().Position(), false, true);
        } else {
            tile.Setup(left.X, left.Y, TileType::hidden, TileContents::reward);
            tile.Reveal();  // sends the squad to the tile and shrinks every troop over 0.5 s
        }
        h.StepSeconds(0.6);
        ASSERT_EQ(a->FacingDirection, 1);  // turned while the tween ran: it walks towards −x
        EXPECT_EQ(DrawnSide(*a), -1);
        float size = a->Data.Scale * Agent::k_BaseScaleX * (levelUp ? 1.0f : 0.5f);
        EXPECT_NEAR(std::fabs(a->Object().LocalScale().x), size, 1e-4);
    }
}

// The horizontal cue of a troop in Attack is its target's x minus its own. Here the target stands
// wherever the test puts it (it is not updated and its agent is off), so the cue is exactly the offset.
TEST(AgentFacingTest, TurningHasADeadZoneAndACooldown) {
    FightHarness h;
    Agent* a = h.Add(AgentType::PlayerMelee1, true, {0, 0, 0});
    Agent* target = h.Add(AgentType::EnemyMelee2, false, {0.3f, 0, 0});
    h.StartFight();
    h.Step();
    ASSERT_EQ(a->Target(), target);
    target->IsActive = false;
    target->_agent->SetEnabled(false);
    const float y = a->Object().Position().y;
    a->Object().SetPosition({0, y, 0});
    auto put = [&](float dx) { target->Object().SetPosition({dx, y, 0.1f}); };
    ASSERT_EQ(a->FacingDirection, -1);  // never turned yet: faces +x, towards the target
    EXPECT_EQ(DrawnSide(*a), 1);

    // An offset of at most the dead zone (0.06) does not turn it, however long it lasts.
    for (float dx : {-0.05f, -0.06f}) {
        put(dx);
        h.Step(6);
        ASSERT_EQ(a->State(), TroopState::Attack);
        EXPECT_EQ(a->FacingDirection, -1) << dx;
    }
    put(-0.07f);
    h.Step();
    EXPECT_EQ(a->FacingDirection, 1);
    EXPECT_EQ(DrawnSide(*a), -1);
    EXPECT_NEAR(std::fabs(a->Object().LocalScale().x), a->Data.Scale * Agent::k_BaseScaleX, 1e-5);

    // Asked at once to turn back: 1/30 s and 2/30 s after the turn are within the cooldown of 0.075 s;
    // the third frame, 0.1 s after it, turns.
    put(0.3f);
    int frames = 0;
    while (a->FacingDirection == 1 && frames < 10) {
        h.Step();
        ++frames;
    }
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(a->FacingDirection, -1);
    EXPECT_EQ(DrawnSide(*a), 1);
}

}  // namespace

namespace {

// While it walks a troop is drawn by its depth, (20 − z) × 10, so troops lower on the screen are drawn
// over those above them; the order follows it frame by frame.
TEST(AgentMoveTest, AWalkingTroopIsDrawnByItsDepth) {
    FightHarness h;
    Agent* a = h.Add(AgentType::PlayerMelee1, true, {1, 0, 2});
    h.StepSeconds(0.5);
    ASSERT_EQ(a->State(), TroopState::Move);
    const float y = a->Object().Position().y;
    a->Object().SetPosition({1, y, 2});
    h.Step();
    EXPECT_EQ(a->_sortGroup->SortOrder, 180);
    a->Object().SetPosition({1, y, -3.5f});
    h.Step();
    EXPECT_EQ(a->_sortGroup->SortOrder, 235);
    a->SetDestination({-1, 0, 3}, false, true);
    int changes = 0;
    int last = a->_sortGroup->SortOrder;
    for (int frame = 0; frame < 90; ++frame) {
        float z = a->Object().Position().z;  // where it stands when its frame runs
        h.Step();
        ASSERT_EQ(a->_sortGroup->SortOrder, static_cast<int>((20 - z) * 10)) << "frame " << frame;
        changes += a->_sortGroup->SortOrder != last;
        last = a->_sortGroup->SortOrder;
    }
    EXPECT_GT(changes, 20);  // it did walk
}

// A troop that has almost stopped gives up its path once what is left is at most a quarter of it.
TEST(AgentMoveTest, ANearlyStoppedTroopGivesUpTheLastQuarterOfItsPath) {
    for (bool giveUp : {true, false}) {
        FightHarness h;
        Agent* a = h.Add(AgentType::PlayerMelee1, true, {-2, 0, -2});
        h.StepSeconds(0.5);
        a->SetDestination({2, 0, 3}, false, true);
        float left = a->_pathDistance;
        ASSERT_GT(left, 5.0f);
        // Standing still at the start, all of the path is left: it counts as the last quarter only
        // when the yardstick is at least four times as long.
        a->_pathDistance = giveUp ? left * 4.0f + 0.01f : left * 4.0f - 0.5f;
        Vec3 start = a->Object().Position();
        h.StepSeconds(0.5);
        float moved = (a->Object().Position() - start).Magnitude();
        if (giveUp)
            EXPECT_LT(moved, 0.05f);
        else
            EXPECT_GT(moved, 0.2f);
    }
}

}  // namespace
