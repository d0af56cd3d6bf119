// The game's named colours keep their exact values.
#include <gtest/gtest.h>

#include "util/CustomColor.h"

namespace {

using engine::Rgba;
using skerry::CustomColor;

// Checks the palette from two sides: a table compares the listed constants with literal channel
// values by ==, and a second test ties the two background colours to fractions of 255 within a
// small tolerance.
TEST(CustomColorTest, PaletteValues) {
    struct Row {
        const char* name;
        Rgba actual;
        Rgba expected;
    };
    const Row rows[] = {
        {"ClearWhite", CustomColor::ClearWhite, {1, 1, 1, 0}},
        {"Grey", CustomColor::Grey, {0.8f, 0.8f, 0.8f, 1}},
        {"Brown", CustomColor::Brown, {0.85f, 0.65f, 0.5f, 1}},
        {"Green", CustomColor::Green, {0.5f, 1, 0, 1}},
        {"LightGreen", CustomColor::LightGreen, {0.45f, 0.95f, 0.35f, 1}},
        {"Yellow", CustomColor::Yellow, {1, 0.88f, 0, 1}},
        {"Red", CustomColor::Red, {0.8f, 0.3f, 0.1f, 1}},
        {"Orange", CustomColor::Orange, {1, 0.6f, 0.15f, 1}},
        {"Blue", CustomColor::Blue, {0, 0.75f, 1, 1}},
        {"Cyan", CustomColor::Cyan, {0, 0.7f, 1, 1}},
        {"Disabled", CustomColor::Disabled, {0.3f, 0.4f, 0.5f, 1}},
        {"BackgroundColor", CustomColor::BackgroundColor, {0.3333333f, 0.8588236f, 1, 1}},
        {"BackgroundColorBW", CustomColor::BackgroundColorBW, {0.9568628f, 0.9568628f, 0.9568628f, 1}},
    };
    // The name is streamed because a failure inside the loop would otherwise not tell which colour
    // differs.
    for (const Row& row : rows) EXPECT_EQ(row.actual, row.expected) << row.name;
}

TEST(CustomColorTest, SeaColoursAreTheirEightBitShades) {
    // The constants are decimals cut to about seven digits, so 0.8588236f misses 219/255 =
    // 0.85882353 by less than a ten-millionth. The tolerance absorbs that, yet stays far below one
    // eight-bit step of about 0.0039.
    constexpr double tolerance = 1e-6;
    EXPECT_NEAR(CustomColor::BackgroundColor.r, 85.0 / 255, tolerance);
    EXPECT_NEAR(CustomColor::BackgroundColor.g, 219.0 / 255, tolerance);
    EXPECT_EQ(CustomColor::BackgroundColor.b, 1.0f);
    for (float channel : {CustomColor::BackgroundColorBW.r, CustomColor::BackgroundColorBW.g,
                          CustomColor::BackgroundColorBW.b})
        EXPECT_NEAR(channel, 244.0 / 255, tolerance);
}

}  // namespace
