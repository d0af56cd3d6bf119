// The tween service: update order, tweens made during an update, killing by owner, and its generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "support/EngineFixture.h"

using namespace engine;
using skerry_test::EngineFixture;
using skerry_test::TempDir;

namespace {

class TweenServiceTest : public EngineFixture {
protected:
    std::vector<std::string> log;
};

// Tweens advance in creation order; one made by a callback during the pass starts in the next frame,
// and a finished tween leaves the service in the frame it finishes.
TEST_F(TweenServiceTest, UpdatesInCreationOrderAndTweensMadeDuringAPassWaitAFrame) {
    TweenService& tweens = E().Tweens();
    constexpr float step = 1.0f / 30.0f;
    tweens
        .Curve(
            nullptr, {}, [this](float) { log.push_back("a"); }, 10 * step)
        .OnComplete([this, &tweens] {
            log.push_back("a-done");
            tweens.Curve(
                nullptr, [this] { log.push_back("c-start"); }, [this](float) { log.push_back("c"); },
                10 * step);
        });
    tweens.Curve(
        nullptr, {}, [this](float) { log.push_back("b"); }, 20 * step);
    EXPECT_EQ(tweens.ActiveCount(), 2);
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    log.clear();
    Step(9);  // a reaches its end in the tenth frame
    EXPECT_EQ(log.back(), "b");
    EXPECT_EQ(log[log.size() - 2], "a-done");
    EXPECT_EQ(std::count(log.begin(), log.end(), "c"), 0);
    EXPECT_EQ(tweens.ActiveCount(), 2);  // a gone, c waiting
    log.clear();
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"b", "c-start", "c"}));
}

// KillAll ends only the owner's tweens; with `complete` they land on their ends and call back first.
TEST_F(TweenServiceTest, KillAllEndsOnlyTheOwnersTweens) {
    SceneObject& mine = E().CreateObject("mine");
    SceneObject& other = E().CreateObject("other");
    TweenService& tweens = E().Tweens();
    tweens.Move(mine, {4, 0, 0}, 1.0f).OnComplete([this] { log.push_back("mine-moved"); });
    tweens.Scale(mine, 3.0f, 1.0f).OnComplete([this] { log.push_back("mine-scaled"); });
    tweens.Move(other, {0, 0, 5}, 1.0f).OnComplete([this] { log.push_back("other-moved"); });
    Step(3);
    EXPECT_EQ(tweens.KillAll(&mine, true), 2);
    EXPECT_EQ(log, (std::vector<std::string>{"mine-moved", "mine-scaled"}));
    EXPECT_FLOAT_EQ(mine.Position().x, 4.0f);
    EXPECT_FLOAT_EQ(mine.LocalScale().y, 3.0f);
    EXPECT_EQ(tweens.KillAll(&mine), 0);
    float z = other.Position().z;
    EXPECT_GT(z, 0.0f);
    EXPECT_LT(z, 5.0f);
    Step();
    EXPECT_GT(other.Position().z, z);
    EXPECT_EQ(tweens.KillAll(&other), 1);
    EXPECT_EQ(log.size(), 2u);  // killed without completing: no call back
}

// The service keeps the states of its tweens in one array, which grows, is swept, and hands a state over
// with its tween to a sequence. A tween must act on its own state after each move: reached through a
// Ref, from a sequence, and from its own callbacks while they make tweens in the middle of a pass.
TEST_F(TweenServiceTest, ATweenActsOnItsOwnStateWhereverTheServiceMovesIt) {
    TweenService& tweens = E().Tweens();
    constexpr float step = 1.0f / 30.0f;
    std::vector<float> sink(900, 0.0f);
    size_t made = 0;
    auto makeMany = [&] {
        for (int i = 0; i < 300 && made < sink.size(); ++i, ++made)
            tweens.To(nullptr, &sink[made], 1.0f, 1.0f);
    };
    float a = 0;
    float b = 0;
    float c = 0;
    Tween& first = tweens.To(nullptr, &b, 1.0f, 1.0f);
    Ref<Tween> moved(&tweens.To(nullptr, &a, 1.0f, 1.0f));
    Ref<Tween> later(&tweens.To(nullptr, &c, 1.0f, 10 * step));
    first.Kill();
    Step();  // the sweep moves the other two down
    ASSERT_TRUE(moved);
    moved->Kill();
    const float aKilledAt = a;
    makeMany();  // the array grows
    Sequence& sequence = tweens.NewSequence();
    sequence.Append(*later);
    Step(5);
    EXPECT_EQ(a, aKilledAt);
    EXPECT_GT(c, 0.0f);
    EXPECT_LT(c, 1.0f);
    EXPECT_TRUE(later->IsPlaying());

    int done = 0;
    float d = 0;
    tweens.To(nullptr, &d, 1.0f, 2 * step).OnUpdate(makeMany).OnComplete([&] { ++done; });
    Step(8);
    EXPECT_EQ(made, sink.size());
    EXPECT_EQ(done, 1);
    EXPECT_EQ(d, 1.0f);
    EXPECT_EQ(c, 1.0f);
    EXPECT_FALSE(later);
    EXPECT_EQ(tweens.ActiveCount(), static_cast<int>(sink.size()));
}

// The path of a shake, sampled every frame, in an engine of `seed`.
std::vector<Vec3> ShakePath(uint64_t seed) {
    TempDir dir;
    Engine::Options options;
    options.Seed = seed;
    options.AssetsRoot = dir.Path();
    options.SettingsInMemory = true;
    Engine e(options);
    SceneObject& o = e.CreateObject("shaken");
    e.Tweens().ShakePosition(o, 0.5f, {1, 1, 1});
    std::vector<Vec3> path;
    for (int i = 0; i < 15; ++i) {
        e.Frame();
        path.push_back(o.LocalPosition());
    }
    return path;
}

bool Same(const std::vector<Vec3>& a, const std::vector<Vec3>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z) return false;
    return true;
}

// Shakes draw from the engine's generator: the run's seed decides them.
TEST(TweenServiceSeedTest, ShakesFollowTheEnginesSeed) {
    std::vector<Vec3> first = ShakePath(3);
    ASSERT_FALSE(Same(first, std::vector<Vec3>(first.size())));
    EXPECT_TRUE(Same(first, ShakePath(3)));
    EXPECT_FALSE(Same(first, ShakePath(4)));
}

// With a second engine alive (a batch's game, a test's), a shake still draws from its own engine's
// generator, never from the newer engine's or from one of its own.
TEST(TweenServiceSeedTest, AShakeDrawsFromItsOwnEnginesGenerator) {
    const std::vector<Vec3> alone = ShakePath(3);
    TempDir dir;
    Engine::Options options;
    options.AssetsRoot = dir.Path();
    options.SettingsInMemory = true;
    options.Seed = 3;
    Engine mine(options);
    options.Seed = 99;
    Engine newer(options);
    Random untouched(99);

    SceneObject& o = mine.CreateObject("shaken");
    mine.Tweens().ShakePosition(o, 0.5f, {1, 1, 1});
    std::vector<Vec3> path;
    for (int i = 0; i < 15; ++i) {
        mine.Frame();
        path.push_back(o.LocalPosition());
    }
    EXPECT_TRUE(Same(path, alone));
    EXPECT_EQ(newer.Rng().Range(0, 1000000), untouched.Range(0, 1000000));
}

}  // namespace
