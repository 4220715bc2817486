/*
 * Checks the scalar helpers mostly through tables of hand-computed cases, with the stress on
 * edges: integer overflow, wrap-around, reversed intervals, ties in rounding and values that float
 * cannot hold exactly. EXPECT_EQ marks results that must be exact, such as clamped ends and
 * arrival at a target, while EXPECT_FLOAT_EQ allows a few units of rounding. The tests are
 * independent of each other and keep no shared state.
 */
#include "engine/math/Scalar.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace engine {
namespace {

// Row type for the tables below. Functions that need just one varying input leave b at 0.
struct Case3 {
    float a, b, expected;
};

TEST(Scalar, SaturatingSumsStopAtTheIntRange) {
    struct Case {
        int a, b, sum, difference;
    };
    // Each row tests both functions, and one may saturate while the other does not. For -1 and
    // INT_MIN the sum stops at INT_MIN, but the difference is exactly INT_MAX. Subtracting by
    // adding -b would break on these rows, because -INT_MIN overflows.
    for (const Case& c : {Case{2, 3, 5, -1}, Case{INT_MAX, 1, INT_MAX, INT_MAX - 1}, Case{INT_MAX, INT_MAX, INT_MAX, 0},
                          Case{INT_MIN, -1, INT_MIN, INT_MIN + 1}, Case{INT_MIN, 1, INT_MIN + 1, INT_MIN},
                          Case{0, INT_MIN, INT_MIN, INT_MAX}, Case{-1, INT_MIN, INT_MIN, INT_MAX},
                          Case{INT_MAX, INT_MIN, -1, INT_MAX}, Case{INT_MIN, INT_MAX, -1, INT_MIN}}) {
        EXPECT_EQ(saturating_add(c.a, c.b), c.sum) << c.a << " + " << c.b;
        EXPECT_EQ(saturating_sub(c.a, c.b), c.difference) << c.a << " - " << c.b;
    }
}

TEST(Scalar, ClampAndLerpFamily) {
    EXPECT_EQ(clamp(5.0f, 0.0f, 3.0f), 3.0f);
    EXPECT_EQ(clamp(-1.0f, 0.0f, 3.0f), 0.0f);
    EXPECT_EQ(clamp(7, 0, 3), 3);
    EXPECT_EQ(clamp01(1.5f), 1.0f);

    EXPECT_FLOAT_EQ(lerp(10.0f, 20.0f, 0.25f), 12.5f);
    EXPECT_EQ(lerp(10.0f, 20.0f, 2.0f), 20.0f);
    EXPECT_EQ(lerp(10.0f, 20.0f, -1.0f), 10.0f);
    EXPECT_FLOAT_EQ(lerp_unclamped(10.0f, 20.0f, 2.0f), 30.0f);
    EXPECT_FLOAT_EQ(lerp_unclamped(10.0f, 20.0f, -0.5f), 5.0f);

    EXPECT_FLOAT_EQ(inverse_lerp(10.0f, 20.0f, 12.5f), 0.25f);
    // A reversed interval works too: (12.5 - 20) / (10 - 20) = 0.75.
    EXPECT_FLOAT_EQ(inverse_lerp(20.0f, 10.0f, 12.5f), 0.75f);
    EXPECT_EQ(inverse_lerp(10.0f, 20.0f, 30.0f), 1.0f);
    EXPECT_EQ(inverse_lerp(10.0f, 20.0f, 0.0f), 0.0f);
    EXPECT_EQ(inverse_lerp(5.0f, 5.0f, 5.0f), 0.0f);  // no division by zero
}

// For t = 0.25 the eased value is 3 * 0.0625 - 2 * 0.015625 = 0.15625, which gives 10 + 1.5625 =
// 11.5625. Outside 0 to 1 the result stays at the nearer end.
TEST(Scalar, SmoothStepClampsAndEases) {
    // t' = 3t² - 2t³ between 10 and 20.
    const Case3 cases[] = {{-1.0f, 0, 10.0f},   {0.0f, 0, 10.0f},    {0.25f, 0, 11.5625f},
                           {0.5f, 0, 15.0f},    {0.75f, 0, 18.4375f}, {1.0f, 0, 20.0f},
                           {2.0f, 0, 20.0f}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(smooth_step(10.0f, 20.0f, c.a), c.expected) << "t=" << c.a;
    }
    EXPECT_FLOAT_EQ(smooth_step(20.0f, 10.0f, 0.25f), 18.4375f);
}

TEST(Scalar, RepeatWrapsNegativeInputsIntoHalfOpenRange) {
    // The result lies in [0, len): -725 + 3 * 360 = 355, and an exact multiple such as 7.5 with
    // 2.5 gives 0.
    const Case3 cases[] = {{5, 3, 2},     {-1, 3, 2},     {-3, 3, 0},     {-0.5f, 2, 1.5f},
                           {7.5f, 2.5f, 0}, {360, 360, 0}, {-725, 360, 355}, {0.25f, 1, 0.25f}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(repeat(c.a, c.b), c.expected) << "repeat(" << c.a << ", " << c.b << ")";
    }
    // A tiny negative input must not round up to len itself.
    const float r = repeat(-1e-8f, 360.0f);
    EXPECT_GE(r, 0.0f);
    EXPECT_LT(r, 360.0f);
    EXPECT_FALSE(std::signbit(repeat(-0.0f, 360.0f)));
}

TEST(Scalar, PingPongBouncesBothWays) {
    // The period is twice the length: -4 wraps to 2 within 6 and stays 2, while 4 is on the way
    // back and gives 6 - 4 = 2.
    const Case3 cases[] = {{0, 3, 0},  {1, 3, 1},  {3, 3, 3},  {4, 3, 2},        {6, 3, 0},
                           {7, 3, 1},  {-1, 3, 1}, {-4, 3, 2}, {-6.5f, 3, 0.5f}, {9.5f, 3, 2.5f}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(ping_pong(c.a, c.b), c.expected) << "ping_pong(" << c.a << ", " << c.b << ")";
    }
}

TEST(Scalar, DeltaAngleIsShortestTurnInHalfOpenRange) {
    // The range is (-180, 180], so half a turn comes out as +180 in either direction. From 0 to
    // 190 the short way is -170.
    const Case3 cases[] = {{0, 90, 90},   {350, 10, 20},  {10, 350, -20}, {0, 180, 180},
                           {180, 0, 180}, {0, -180, 180}, {0, 540, 180},  {720, 30, 30},
                           {0, 190, -170}, {-90, 90, 180}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(delta_angle(c.a, c.b), c.expected) << c.a << " -> " << c.b;
    }
}

TEST(Scalar, MoveTowardsArrivesExactlyAndNeverOvershoots) {
    EXPECT_EQ(move_towards(0.0f, 10.0f, 3.0f), 3.0f);
    EXPECT_EQ(move_towards(10.0f, 0.0f, 4.0f), 6.0f);
    EXPECT_EQ(move_towards(0.0f, 10.0f, 20.0f), 10.0f);
    EXPECT_EQ(move_towards(0.0f, 10.0f, -5.0f), 0.0f);  // negative step: stays put
    // 1e8 + (0.1 - 1e8) rounds to 0: arrival must return the target itself.
    EXPECT_EQ(move_towards(1e8f, 0.1f, 1e8f), 0.1f);

    // 0.1 is not exact in binary, so repeated steps would miss 1 without the snap.
    float v = 0.0f;
    int steps = 0;
    // The exact comparison is safe to loop on only because arrival returns the target itself; the
    // cap of 20 stops the loop otherwise.
    while (v != 1.0f && steps < 20) {
        v = move_towards(v, 1.0f, 0.1f);
        EXPECT_LE(v, 1.0f);
        ++steps;
    }
    EXPECT_EQ(v, 1.0f);
    // Ten steps in exact arithmetic, plus one in case the rounded sum falls just short of 1.
    EXPECT_LE(steps, 11);
}

TEST(Scalar, MoveTowardsAngleGoesTheShortWay) {
    EXPECT_FLOAT_EQ(move_towards_angle(350.0f, 10.0f, 5.0f), 355.0f);
    // The short way from 10 to 350 is 20 degrees down through 0, so a step of 5 gives 5.
    EXPECT_FLOAT_EQ(move_towards_angle(10.0f, 350.0f, 5.0f), 5.0f);
    // Arrival returns the target as given, 10, and not the equivalent 370 reached by counting up
    // from 350.
    EXPECT_EQ(move_towards_angle(350.0f, 10.0f, 30.0f), 10.0f);
    EXPECT_EQ(move_towards_angle(350.0f, 10.0f, 20.0f), 10.0f);
    EXPECT_EQ(move_towards_angle(350.0f, 10.0f, -1.0f), 350.0f);
}

// Ties go to the even neighbour, so 2.5 and 1.5 both give 2. The value 8388609 is 2^23 + 1, where
// floats have no fraction left; rounding by adding 0.5 and taking the floor would turn it into
// 8388610.
TEST(Scalar, RoundHalvesToEven) {
    const Case3 cases[] = {{2.5f, 0, 2},   {3.5f, 0, 4},   {-2.5f, 0, -2}, {-3.5f, 0, -4},
                           {0.5f, 0, 0},   {1.5f, 0, 2},   {-0.5f, 0, 0},  {2.4f, 0, 2},
                           {2.6f, 0, 3},   {-2.6f, 0, -3}, {-2.4f, 0, -2}, {1e8f, 0, 1e8f},
                           {8388609.0f, 0, 8388609.0f}};
    for (const auto& c : cases) {
        EXPECT_EQ(round(c.a), c.expected) << "round(" << c.a << ")";
        EXPECT_EQ(round_to_int(c.a), static_cast<int>(c.expected)) << "round_to_int(" << c.a << ")";
    }
    // Converting an out-of-range float or a NaN to int is undefined in C++, so these inputs need
    // results of their own: the nearest int limit, and 0 for NaN.
    EXPECT_EQ(round_to_int(1e20f), INT_MAX);
    EXPECT_EQ(round_to_int(-1e20f), INT_MIN);
    EXPECT_EQ(round_to_int(std::nanf("")), 0);
}

TEST(Scalar, ApproximatelyIsRelativeWithAbsoluteFloor) {
    EXPECT_TRUE(approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(approximately(1.0f, 1.00001f));
    EXPECT_TRUE(approximately(0.0f, 1e-7f));  // floor near zero
    EXPECT_FALSE(approximately(0.0f, 1e-5f));
    // The allowed difference grows with the values: 0.5 passes at 1e6, yet 1e-5 already fails at
    // 1.
    EXPECT_TRUE(approximately(1e6f, 1e6f + 0.5f));  // relative at large magnitudes
    EXPECT_FALSE(approximately(1e6f, 1e6f + 2.0f));
    EXPECT_TRUE(approximately(-3.0f, -3.0f));
}

TEST(Scalar, SignTreatsZeroAsPositive) {
    // Zero counts as positive, so multiplying by the sign does not wipe out a value.
    EXPECT_EQ(sign(0.0f), 1.0f);
    EXPECT_EQ(sign(3.0f), 1.0f);
    EXPECT_EQ(sign(-0.1f), -1.0f);
}

}  // namespace
}  // namespace engine
