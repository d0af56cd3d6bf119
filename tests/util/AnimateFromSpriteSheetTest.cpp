// The sprite-sheet flipbook: 10 frames a second with carry-over, wrap, mirroring by side, idle cases.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/SceneObject.h"
#include "engine/render/SpriteRenderer.h"
#include "support/EngineFixture.h"
#include "util/AnimateFromSpriteSheet.h"

namespace {

using skerry::AnimateFromSpriteSheet;

class AnimateFromSpriteSheetTest : public skerry_test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        auto& o = E().CreateObject("Troop");
        skin = &o.AddComponent<engine::SpriteRenderer>();
        anim = &o.AddComponent<AnimateFromSpriteSheet>();
        anim->Skin = skin;
    }
    void GiveFrames(int count) {
        for (int i = 0; i < count; ++i)
            frames.push_back(std::make_shared<engine::Sprite>("frame" + std::to_string(i), nullptr,
                                                              engine::IntRect{0, 0, 4, 4},
                                                              engine::Vec2{0.5f, 0.5f}, 100.0f));
        anim->AnimationFrames = frames;
    }
    // Index of the frame the renderer shows, -1 for none or a sprite not in the list.
    int Shown() const {
        for (size_t i = 0; i < frames.size(); ++i)
            if (skin->GetSprite() == frames[i]) return static_cast<int>(i);
        return -1;
    }
    // Runs `hooks` frames and returns, for each, whether the shown frame moved on (checking that it
    // moved by exactly one, wrapping).
    std::vector<bool> Advances(int hooks) {
        std::vector<bool> out;
        for (int i = 0; i < hooks; ++i) {
            int before = Shown();
            Step();
            int after = Shown();
            EXPECT_EQ(after, anim->_currentFrame);
            if (after != before) {
                EXPECT_EQ(after, (before + 1) % static_cast<int>(frames.size())) << "hook " << i;
            }
            out.push_back(after != before);
        }
        return out;
    }

    engine::SpriteRenderer* skin = nullptr;
    AnimateFromSpriteSheet* anim = nullptr;
    std::vector<std::shared_ptr<const engine::Sprite>> frames;
};

TEST_F(AnimateFromSpriteSheetTest, FourFramesAt30FpsAdvanceEveryThirdHookAndWrap) {
    GiveFrames(4);
    anim->Init(true);
    int start = Shown();
    ASSERT_GE(start, 0);
    EXPECT_FLOAT_EQ(anim->_frameDuration, 0.1f);

    std::vector<bool> moved = Advances(60);
    std::vector<bool> expected;
    for (int i = 0; i < 60; ++i) expected.push_back(i % 3 == 2);
    EXPECT_EQ(moved, expected);
    // 20 steps through 4 frames: back where it started, having passed 3 -> 0 five times.
    EXPECT_EQ(Shown(), start);
}

TEST_F(AnimateFromSpriteSheetTest, LongFrameAdvancesOnceAndTheRemainderCatchesUp) {
    GiveFrames(4);
    anim->Init(true);
    int start = Shown();

    E().GetTime().SetTimeScale(10.5f);  // one hook of 0.35 s
    Step();
    E().GetTime().SetTimeScale(1);
    EXPECT_EQ(Shown(), (start + 1) % 4);
    EXPECT_NEAR(anim->_frameTimer, 0.25f, 1e-5);

    // The 0.25 s left over pays for the next three hooks, then the plain cadence comes back.
    EXPECT_EQ(Advances(11),
              (std::vector<bool>{true, true, true, false, true, false, false, true, false, false, true}));
}

TEST_F(AnimateFromSpriteSheetTest, EnemySideIsMirroredPlayerSideIsNot) {
    GiveFrames(3);
    for (bool isPlayer : {false, true, false}) {
        anim->Init(isPlayer);
        EXPECT_EQ(skin->FlipX, !isPlayer) << "isPlayer " << isPlayer;
        EXPECT_GE(Shown(), 0);
    }
}

TEST_F(AnimateFromSpriteSheetTest, InitPicksARandomStartAndResetsTheTimer) {
    GiveFrames(4);
    std::set<int> starts;
    for (int i = 0; i < 40; ++i) {
        anim->Init(true);
        EXPECT_EQ(anim->_frameTimer, 0.0f);
        EXPECT_EQ(Shown(), anim->_currentFrame);
        starts.insert(anim->_currentFrame);
        Step(2);  // leaves time in the timer for the next Init to clear
    }
    EXPECT_EQ(starts, (std::set<int>{0, 1, 2, 3}));
}

TEST_F(AnimateFromSpriteSheetTest, OneFrameIsShownAndNeverChanges) {
    GiveFrames(1);
    anim->Init(false);
    EXPECT_EQ(Shown(), 0);
    EXPECT_TRUE(skin->FlipX);
    EXPECT_FALSE(anim->_isReady);
    Step(90);
    EXPECT_EQ(Shown(), 0);
    EXPECT_EQ(anim->_currentFrame, 0);
    EXPECT_EQ(anim->_frameTimer, 0.0f);
}

TEST_F(AnimateFromSpriteSheetTest, IdleBeforeInitAndAfterInitWithNoFrames) {
    // Frames configured but Init not called: nothing is shown or counted.
    GiveFrames(4);
    Step(30);
    EXPECT_EQ(skin->GetSprite(), nullptr);
    EXPECT_EQ(anim->_frameTimer, 0.0f);

    // Init with an empty list changes nothing, not even the mirroring.
    anim->AnimationFrames.clear();
    anim->Init(false);
    EXPECT_FALSE(anim->_isReady);
    EXPECT_FALSE(skin->FlipX);
    EXPECT_EQ(anim->_frameDuration, 0.0f);
    Step(30);
    EXPECT_EQ(skin->GetSprite(), nullptr);
    EXPECT_EQ(anim->_frameTimer, 0.0f);
}

TEST_F(AnimateFromSpriteSheetTest, RunsWithoutASkin) {
    GiveFrames(4);
    anim->Skin = nullptr;
    anim->Init(false);
    int start = anim->_currentFrame;
    Step(3);
    EXPECT_EQ(anim->_currentFrame, (start + 1) % 4);
    EXPECT_EQ(skin->GetSprite(), nullptr);
}

}  // namespace
