/*
 * Pins down how colours are parsed, built from bytes, combined, blended and compared. The expected
 * values are checked with Color's own equality, which allows tiny rounding differences; the last
 * test fixes how large they may be.
 */
#include "engine/math/Color.h"

#include <gtest/gtest.h>

#include "tests/engine/math/MathTestPrint.h"

namespace engine {
namespace {

TEST(Color, FromHexParsesBothLengths) {
    struct Case {
        const char* text;
        Color expected;
    };
    const Case cases[] = {
        {"#FF8000", {1, 128 / 255.0f, 0, 1}},
        {"#ff800080", {1, 128 / 255.0f, 0, 128 / 255.0f}},
        {"#00000000", Color::clear()},
        {"#0a0B0c", {10 / 255.0f, 11 / 255.0f, 12 / 255.0f, 1}},
    };
    for (const auto& c : cases) {
        const auto parsed = Color::from_hex(c.text);
        // Stops here on failure, because the next line dereferences the result.
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(*parsed, c.expected) << c.text;
    }
    // Covers a missing '#', wrong digit counts (5, 7 and 9), letters that are not hex, and spaces
    // before or among the digits.
    for (const char* bad : {"", "#", "FF8000", "#FF800", "#FF80001", "#GG0000", " #FF8000",
                            "#FF8000FF0", "#FF 000"}) {
        EXPECT_FALSE(Color::from_hex(bad).has_value()) << '"' << bad << '"';
    }
}

TEST(Color, FromRgba8) {
    EXPECT_EQ(Color::from_rgba8(255, 0, 0), Color::red());
    EXPECT_EQ(Color::from_rgba8(0, 0, 0, 0), Color::clear());
    // Bytes are divided by 255: 51 gives 0.2 and 153 gives 0.6.
    EXPECT_EQ(Color::from_rgba8(51, 102, 204, 153), (Color{0.2f, 0.4f, 0.8f, 0.6f}));
}

TEST(Color, ArithmeticIncludesAlpha) {
    EXPECT_EQ(Color::white() * 0.5f, (Color{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ((2.0f * Color{0.1f, 0.2f, 0.3f, 0.4f}), (Color{0.2f, 0.4f, 0.6f, 0.8f}));
    EXPECT_EQ((Color{0.5f, 1, 0.2f, 0.5f} * Color{0.5f, 0.5f, 1, 0.5f}),
              (Color{0.25f, 0.5f, 0.2f, 0.25f}));
}

TEST(Color, LerpClamps) {
    EXPECT_EQ(lerp(Color::black(), Color::white(), 0.25f), (Color{0.25f, 0.25f, 0.25f, 1}));
    EXPECT_EQ(lerp(Color::clear(), Color::white(), 0.5f), (Color{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(lerp(Color::black(), Color::red(), 2.0f), Color::red());
    EXPECT_EQ(lerp(Color::black(), Color::red(), -1.0f), Color::black());
    // Without the clamp, 2 goes twice the way from black to gray, which is white.
    EXPECT_EQ(lerp_unclamped(Color::black(), Color::gray(), 2.0f), Color::white());
}

TEST(Color, EqualityThresholdIsSquaredDistance1e10) {
    const Color c{0.2f, 0.4f, 0.6f, 1};
    // 9e-6 squared is 8.1e-11, below the limit; 1.1e-5 squared is 1.21e-10, above it.
    EXPECT_TRUE(c == (Color{0.2f, 0.4f, 0.6f + 9e-6f, 1}));
    EXPECT_TRUE(c != (Color{0.2f, 0.4f, 0.6f, 1 - 1.1e-5f}));
}

}  // namespace
}  // namespace engine
