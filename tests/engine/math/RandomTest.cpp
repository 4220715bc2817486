/*
 * Checks the game-wide random generator at three levels: the raw 32-bit sequence, the mapping of
 * bits to floats and ranges, and the statistics of the samples. Random keeps its state globally,
 * so the fixture saves it before each test and puts it back afterwards. Tests that draw numbers
 * set a seed or state first, which makes even the statistical ones repeatable. Those tolerances
 * therefore guard against a changed algorithm, not against bad luck.
 */
#include "engine/math/Random.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace engine {
namespace {

// Leaves the game-wide generator as it found it.
class RandomTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = Random::state(); }
    // GoogleTest runs this even when a fatal ASSERT ends the test body early, so a failing test
    // does not disturb the generator for the next one.
    void TearDown() override { Random::set_state(saved_); }

private:
    Random::State saved_;
};

TEST_F(RandomTest, MatchesReferenceSequence) {
    // Published first outputs of xoshiro128** from state {1, 2, 3, 4}.
    Random::set_state({{1, 2, 3, 4}});
    // An output is rotl(s1 * 5, 7) * 9. With s1 = 2 that is 10 * 128 * 9 = 11520; the first update
    // then makes s1 zero, hence the 0 that follows.
    const std::uint32_t reference[] = {11520u, 0u, 5927040u, 70819200u};
    for (std::uint32_t expected : reference) EXPECT_EQ(Random::next_u32(), expected);

    // seed(42) through SplitMix64, checked against an independent implementation.
    Random::seed(42);
    const std::uint32_t seeded[] = {0x69e85a2au, 0xf843fad0u, 0x0105185fu, 0x8a1f1ea6u,
                                    0xa66be2a9u};
    for (std::uint32_t expected : seeded) EXPECT_EQ(Random::next_u32(), expected);
}

// Interleaves the kinds of draw, so the result depends on how much of the sequence each call
// consumes as well as on the values. Returns 6 * n floats.
std::vector<float> draw_mixed(int n) {
    std::vector<float> out;
    for (int i = 0; i < n; ++i) {
        out.push_back(Random::value());
        out.push_back(static_cast<float>(Random::range(-50, 50)));
        out.push_back(Random::range(-2.0f, 3.0f));
        out.push_back(Random::inside_unit_sphere().y);
        out.push_back(Random::on_unit_sphere().x);
        out.push_back(Random::inside_unit_circle().x);
    }
    return out;
}

TEST_F(RandomTest, SameSeedOrRestoredStateRepeatsTheRun) {
    Random::seed(1234);
    const std::vector<float> first = draw_mixed(50);
    Random::seed(1234);
    EXPECT_EQ(draw_mixed(50), first);
    Random::seed(1235);
    EXPECT_NE(draw_mixed(50), first);

    Random::seed(99);
    draw_mixed(7);
    // Taken mid-run after a discarded warm-up, to show that a saved state resumes the sequence
    // without going back to the seed.
    const Random::State mark = Random::state();
    const std::vector<float> after = draw_mixed(20);
    Random::set_state(mark);
    EXPECT_EQ(Random::state(), mark);
    EXPECT_EQ(draw_mixed(20), after);
}

TEST_F(RandomTest, AllZeroStateIsRepaired) {
    // All zeros is a fixed point of xoshiro and would produce zeros forever.
    Random::set_state({});
    // A single zero output is legitimate, so eight outputs are combined before testing.
    std::uint32_t any = 0;
    for (int i = 0; i < 8; ++i) any |= Random::next_u32();
    EXPECT_NE(any, 0u);
}

TEST_F(RandomTest, UnitMappingReachesBothEnds) {
    EXPECT_EQ(Random::unit_from_bits(0), 0.0f);
    EXPECT_EQ(Random::unit_from_bits(0xFFu), 0.0f);  // low 8 bits are dropped
    EXPECT_EQ(Random::unit_from_bits(0xFFFFFFFFu), 1.0f);
    EXPECT_EQ(Random::unit_from_bits(0xFFFFFF00u), 1.0f);
    // The top 24 bits are 0xFFFFFE, one below the maximum, so this is the largest result under 1.
    EXPECT_LT(Random::unit_from_bits(0xFFFFFEFFu), 1.0f);
    EXPECT_GT(Random::unit_from_bits(0x100u), 0.0f);
    EXPECT_NEAR(Random::unit_from_bits(0x80000000u), 0.5f, 1e-7f);
}

TEST_F(RandomTest, FloatRangeIncludesBothEndsExactly) {
    struct Case {
        float a, b;
    };
    // Covers ends of very different size, a reversed pair, an empty interval, and a span whose
    // width b - a overflows to infinity.
    const Case cases[] = {{0.1f, 1e8f}, {-3.3f, 7.7f}, {5.0f, -5.0f}, {-FLT_MAX, FLT_MAX}, {2, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(Random::range_from_unit(c.a, c.b, 0.0f), c.a);
        EXPECT_EQ(Random::range_from_unit(c.a, c.b, 1.0f), c.b);
        const float lo = c.a < c.b ? c.a : c.b, hi = c.a < c.b ? c.b : c.a;
        const float just_below_one = Random::unit_from_bits(0xFFFFFEFFu);
        const float mid = Random::range_from_unit(c.a, c.b, just_below_one);
        EXPECT_GE(mid, lo);
        EXPECT_LE(mid, hi);
    }
    EXPECT_EQ(Random::range_from_unit(-FLT_MAX, FLT_MAX, 0.5f), 0.0f);
    EXPECT_FLOAT_EQ(Random::range_from_unit(5.0f, -5.0f, 0.25f), 2.5f);

    Random::seed(3);
    for (int i = 0; i < 2000; ++i) {
        const float v = Random::value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        const float r = Random::range(-2.0f, -1.0f);
        ASSERT_GE(r, -2.0f);
        ASSERT_LE(r, -1.0f);
    }
}

TEST_F(RandomTest, IntRangeExcludesUpperEnd) {
    Random::seed(5);
    for (int i = 0; i < 500; ++i) ASSERT_EQ(Random::range(0, 1), 0);
    // An empty or reversed range returns its first argument.
    EXPECT_EQ(Random::range(5, 5), 5);
    EXPECT_EQ(Random::range(5, 3), 5);

    bool seen[6] = {};
    for (int i = 0; i < 600; ++i) {
        const int v = Random::range(-3, 3);
        ASSERT_GE(v, -3);
        ASSERT_LT(v, 3);
        seen[v + 3] = true;
    }
    for (bool s : seen) EXPECT_TRUE(s);

    for (int i = 0; i < 200; ++i) {
        // The width, 2^32 - 1, does not fit in a signed int.
        const int v = Random::range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
    }
}

// Of the 2^32 raw values, plain modulo would map the last 2^30 back onto the first third, which
// would then be hit twice as often as the others.
TEST_F(RandomTest, IntRangeHasNoModuloBias) {
    // With n = 3·2^30, plain modulo would put half of all results in the first third.
    Random::seed(11);
    const int lo = INT_MIN;
    const int hi = 1 << 30;                         // lo + 3·2^30
    const int first_third_end = INT_MIN + (1 << 30);  // lo + 2^30
    int in_first = 0;
    const int n = 3000;
    for (int i = 0; i < n; ++i) {
        const int v = Random::range(lo, hi);
        ASSERT_LT(v, hi);
        if (v < first_third_end) ++in_first;
    }
    // The standard deviation is about 0.009, so 0.04 leaves ample room and still rejects the
    // biased share of 0.5.
    EXPECT_NEAR(static_cast<double>(in_first) / n, 1.0 / 3.0, 0.04);
}

TEST_F(RandomTest, GeometricSamplesAreUniform) {
    // Uniform by area/volume: a quarter of the disc and an eighth of the ball lie within r = 0.5;
    // half of the sphere's surface has |z| < 0.5.
    Random::seed(21);
    const int n = 4000;
    int disc_inner = 0, ball_inner = 0, band = 0;
    for (int i = 0; i < n; ++i) {
        const Vec2 c = Random::inside_unit_circle();
        const Vec3 b = Random::inside_unit_sphere();
        const Vec3 s = Random::on_unit_sphere();
        ASSERT_LE(length(c), 1.0f);
        ASSERT_LE(length(b), 1.0f);
        ASSERT_NEAR(length(s), 1.0f, 1e-6f);
        // Adds 0 or 1. A radius drawn uniformly would put half of the points within 0.5 instead of
        // a quarter.
        disc_inner += length(c) < 0.5f;
        ball_inner += length(b) < 0.5f;
        band += std::fabs(s.z) < 0.5f;
    }
    EXPECT_NEAR(static_cast<double>(disc_inner) / n, 0.25, 0.03);
    EXPECT_NEAR(static_cast<double>(ball_inner) / n, 0.125, 0.03);
    EXPECT_NEAR(static_cast<double>(band) / n, 0.5, 0.03);
}

}  // namespace
}  // namespace engine
