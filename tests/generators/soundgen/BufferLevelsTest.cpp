// The sound generator's levelling: the limiter holds every sample under its ceiling without touching
// what is far from a peak, joins a loop's seam, and LevelTo makes a sound dense without clipping.
#include "Buffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using soundgen::Buffer;

constexpr int k_Rate = Buffer::k_Rate;

// A quiet 220 Hz tone on both channels with one loud click at `clickAt`.
Buffer ToneWithClick(std::size_t frames, std::size_t clickAt, bool wraps) {
    Buffer out(2, frames, wraps);
    for (std::size_t f = 0; f < frames; ++f)
        out.Add(static_cast<std::int64_t>(f),
                0.3f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 220.0 * f / k_Rate)));
    for (int i = 0; i < 20; ++i) out.Add(static_cast<std::int64_t>(clickAt) + i, 2.0f);
    return out;
}

TEST(SoundgenLimit, HoldsPeaksUnderTheCeilingAndLeavesTheRestAlone) {
    const std::size_t frames = k_Rate / 2, clickAt = k_Rate / 4;
    const Buffer before = ToneWithClick(frames, clickAt, false);
    Buffer after = before;
    after.Limit(0.5f, 0.005);
    EXPECT_LE(after.Peak(), 0.5f);
    // The tone stays at its level more than two windows (attack and release) from the click...
    const std::size_t reach = 2 * static_cast<std::size_t>(0.005 * k_Rate) + 2;
    for (std::size_t f : {std::size_t{0}, clickAt - reach - 100, clickAt + 20 + reach, frames - 1})
        for (int c = 0; c < 2; ++c) EXPECT_FLOAT_EQ(after.Get(f, c), before.Get(f, c)) << "frame " << f;
    // ...and is turned down smoothly next to it, not cut: no step between frames is larger than the
    // tone's own steepest one plus the click's.
    float largestStep = 0.0f;
    for (std::size_t f = clickAt - reach; f < clickAt - 1; ++f)
        largestStep = std::max(largestStep, std::abs(after.Get(f + 1, 0) - after.Get(f, 0)));
    EXPECT_LT(largestStep, 0.3f * 2.0f * std::numbers::pi_v<float> * 220.0f / k_Rate * 1.5f);
    EXPECT_LT(std::abs(after.Get(clickAt - 10, 0)), std::abs(before.Get(clickAt - 10, 0)));
}

TEST(SoundgenLimit, ALoopIsLimitedRoundItsSeam) {
    // A click on the first frames of a loop turns down the end too, which plays just before it.
    const std::size_t frames = k_Rate / 4, last = frames - 5;
    for (bool wraps : {false, true}) {
        SCOPED_TRACE(wraps ? "loop" : "one-shot");
        const Buffer before = ToneWithClick(frames, 0, wraps);
        Buffer after = before;
        after.Limit(0.5f, 0.005);
        EXPECT_LE(after.Peak(), 0.5f);
        ASSERT_NE(before.Get(last, 0), 0.0f);
        if (wraps)
            EXPECT_LT(std::abs(after.Get(last, 0)), std::abs(before.Get(last, 0)) * 0.9f);
        else
            EXPECT_FLOAT_EQ(after.Get(last, 0), before.Get(last, 0));
    }
}

TEST(SoundgenLevelTo, ReachesTheRmsWithPeaksHeld) {
    // A tone with a click every tenth of a second: peaky, like a beat.
    Buffer sound(2, k_Rate, true);
    for (std::size_t f = 0; f < sound.Frames(); ++f) {
        const double t = static_cast<double>(f) / k_Rate;
        float v = 0.1f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 110.0 * t));
        if (f % (k_Rate / 10) < 30) v += 0.4f;
        sound.Add(static_cast<std::int64_t>(f), v);
    }
    sound.RemoveMean();
    const float rms = std::pow(10.0f, -12.0f / 20.0f), ceiling = std::pow(10.0f, -1.0f / 20.0f);
    sound.LevelTo(rms, ceiling);
    EXPECT_LE(sound.Peak(), ceiling);
    EXPECT_NEAR(20.0 * std::log10(sound.Rms()), -12.0, 0.1);

    // Asked for more than the limiter may take, it stops short instead of squashing the peaks flat:
    // the quiet tone between the clicks is lifted at most three times as much as the clicks could be.
    Buffer clicks(1, k_Rate);
    for (std::size_t f = 0; f < clicks.Frames(); ++f)
        clicks.Add(static_cast<std::int64_t>(f),
                   0.01f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 110.0 * f / k_Rate)));
    for (std::size_t f = 0; f < clicks.Frames(); f += k_Rate / 10)
        clicks.Add(static_cast<std::int64_t>(f), 0.49f);
    const Buffer quiet = clicks;
    clicks.LevelTo(0.5f, 0.5f);
    EXPECT_LE(clicks.Peak(), 0.5f);
    const std::size_t between = k_Rate / 20 + 100;  // half-way between two clicks
    for (std::size_t f = between; f < between + 400; ++f)
        EXPECT_LE(std::abs(clicks.Get(f, 0)), 3.0f * 0.5f / 0.49f * std::abs(quiet.Get(f, 0)) + 1e-6f)
            << "frame " << f;
}

}  // namespace
