// A troop's health bar: hidden until it is hit, then its side's colour and as long as the health left,
// unmirrored whichever way the troop faces, over every troop's picture, gone once it dies or levels up.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/SpriteRenderer.h"
#include "game/Agent.h"
#include "game/HealthBar.h"
#include "support/FightHarness.h"

using namespace engine;
using namespace skerry;
using skerry_test::FightHarness;

namespace {

TEST(HealthBarTest, AHitTroopShowsItsSidesBarAsLongAsTheHealthLeftUntilItDies) {
    struct Case {
        AgentType type;
        bool player;
        Rgba color;
    };
    const Case cases[] = {{AgentType::PlayerMelee1, true, HealthBar::k_PlayerColor},
                          {AgentType::EnemyMelee1, false, HealthBar::k_EnemyColor}};
    for (const Case& c : cases) {
        SCOPED_TRACE(ToString(c.type));
        FightHarness h;
        // A player troop first, so the squad is never empty; the troop under test stands apart.
        Agent* keeper = h.Add(AgentType::PlayerRange1, true, {-2, 0, -3});
        Agent* a = c.player ? keeper : h.Add(c.type, false, {2, 0, 3});
        h.StepSeconds(0.5);
        ASSERT_TRUE(a->Bar);
        EXPECT_FALSE(a->Bar->Shown()) << "full health shows no bar";
        const int total = a->Data.TotalHealth;
        a->TakeDamage(total / 3);
        h.Step();
        ASSERT_TRUE(a->Bar->Shown());
        EXPECT_EQ(a->Bar->Fill->Color, c.color);
        EXPECT_NEAR(a->Bar->Fill->Object().LocalScale().x, static_cast<float>(a->Health) / total, 1e-5);
        // Drawn over every troop, whichever side, down to the shop's waiting troops.
        EXPECT_GT(a->Bar->Back->SortOrder, a->SortOrderAt(-5.5f));
        // The bar stands over the head, and reads left to right whichever side the troop faces.
        for (float facing : {-1.0f, 1.0f}) {
            Vec3 s = a->Object().LocalScale();
            a->Object().SetLocalScale({facing * std::fabs(s.x), s.y, s.z});
            h.Step();
            Vec3 left = a->Bar->Fill->Object().TransformPoint({0, 0, 0});
            Vec3 right = a->Bar->Fill->Object().TransformPoint({1, 0, 0});
            EXPECT_LT(left.x, right.x) << "facing " << facing;
            EXPECT_GT(a->Bar->Object().Position().z, a->Object().Position().z + 0.2f);
        }
        a->TakeDamage(total);
        h.Step();
        EXPECT_FALSE(a->Bar->Shown()) << "a dead troop shows no bar";
    }
}

TEST(HealthBarTest, ALevelUpHealsTheTroopAndHidesItsBar) {
    FightHarness h;
    Agent* a = h.Add(AgentType::PlayerMelee1, true, {0, 0, 0});
    h.StepSeconds(0.5);
    a->TakeDamage(5);
    h.Step();
    ASSERT_TRUE(a->Bar->Shown());
    a->LevelUp();
    h.StepSeconds(0.5);
    EXPECT_EQ(a->Data.Type, AgentType::PlayerMelee2);
    EXPECT_FALSE(a->Bar->Shown());
    a->TakeDamage(5);
    h.Step();
    EXPECT_TRUE(a->Bar->Shown()) << "the bar of the new model";
}

// The enemies are drawn in a band over the squad's, so big second-level troops standing lower on the
// screen never cover the troops they fight; within a side, lower still draws over higher.
TEST(HealthBarTest, EnemiesAreDrawnOverTheSquadAtAnyDepth) {
    FightHarness h;
    Agent* player = h.Add(AgentType::PlayerMelee2, true, {0, 0, -2});
    Agent* enemy = h.Add(AgentType::EnemyMelee1, false, {0, 0, 3});
    const float depths[][2] = {{-3, 4}, {0, 0}, {4, -3}, {5.2f, -3.3f}};
    for (const auto& d : depths) {
        EXPECT_GT(enemy->SortOrderAt(d[1]), player->SortOrderAt(d[0])) << d[0] << " " << d[1];
        EXPECT_GT(HealthBar::k_SortOrder, enemy->SortOrderAt(d[1]));
    }
    EXPECT_GT(player->SortOrderAt(-1), player->SortOrderAt(1));
    EXPECT_GT(enemy->SortOrderAt(-1), enemy->SortOrderAt(1));
    h.StepSeconds(0.5);
    EXPECT_GT(enemy->_sortGroup->SortOrder, player->_sortGroup->SortOrder);
}

}  // namespace
