// The shared random generator: determinism, ranges and spread.
#include <gtest/gtest.h>

#include <array>

#include "engine/Random.h"

using engine::Random;

TEST(RandomTest, SameSeedSameNumbersOtherSeedOthers) {
    Random a(3), b(3), c(4);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        uint32_t x = a.NextU32();
        EXPECT_EQ(x, b.NextU32());
        // One difference in 100 draws is enough, as two streams may agree on a single number by
        // chance. The |= still draws from c every time, which keeps all three generators in step.
        differs |= x != c.NextU32();
    }
    EXPECT_TRUE(differs);
}

TEST(RandomTest, RangesStayInsideTheirBounds) {
    Random r(11);
    std::array<int, 5> counts{};
    for (int i = 0; i < 50000; ++i) {
        float v = r.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        int k = r.Range(-2, 3);  // max excluded
        ASSERT_GE(k, -2);
        ASSERT_LT(k, 3);
        // Shifts -2..2 onto the indices 0..4.
        ++counts[static_cast<size_t>(k + 2)];
        float f = r.Range(-0.1f, 0.1f);
        ASSERT_GE(f, -0.1f);
        ASSERT_LE(f, 0.1f);
        ASSERT_LE(r.InsideUnitSphere().SqrMagnitude(), 1.0f);
    }
    for (int c : counts) EXPECT_NEAR(c, 10000, 400);  // about 4 standard deviations
    // An empty or reversed range gives back its first bound.
    EXPECT_EQ(r.Range(5, 5), 5);
    EXPECT_EQ(r.Range(5, 2), 5);
}
