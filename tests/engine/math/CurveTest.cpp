/*
 * Checks curve evaluation against values worked out by hand: on and between keys, outside the key
 * range under the wrap modes, and in the special cases of no key, one key and keys at the same
 * time. Curves are built from keys of time, value, in-tangent and out-tangent, and mostly go
 * through one helper that compares a list of samples.
 */
#include "engine/math/Curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace engine {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

struct Sample {
    float t, expected;
};

void expect_samples(const Curve& c, std::initializer_list<Sample> samples) {
    for (const Sample& s : samples) EXPECT_NEAR(c.evaluate(s.t), s.expected, 1e-5f) << "t=" << s.t;
}

TEST(Curve, EmptyAndSingleKey) {
    Curve none;
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.evaluate(0.5f), 0.0f);

    // With one key the length is zero, so looping has nothing to wrap and the key's value holds at
    // any time, whatever its tangents.
    Curve one({{2, 7, 3, 3}});
    one.pre_wrap = WrapMode::Loop;
    one.post_wrap = WrapMode::PingPong;
    expect_samples(one, {{-5, 7}, {2, 7}, {3, 7}});
}

TEST(Curve, HermiteSegmentsUseOutThenInTangentsScaledByDuration) {
    // Segment 1: (0, 1) out-slope 2 -> (2, 3) in-slope -1; dt = 2.
    // Hand-computed: s = 0.25 -> 1.96875, s = 0.5 -> 2.75, s = 0.75 -> 3.15625.
    // Segment 2: (2, 3) out-slope 0 -> (3, 0) in-slope 0, halfway is the mean.
    const Curve c({{0, 1, 99, 2}, {2, 3, -1, 0}, {3, 0, 0, 99}});
    // The tangents of 99 at the outer ends belong to no segment and would spoil these values if
    // used. At t = 1 the sum is 0.5 + 0.5 + 1.5 + 0.25 = 2.75.
    expect_samples(c, {{0, 1}, {2, 3}, {3, 0},                       // on the keys
                       {0.5f, 1.96875f}, {1, 2.75f}, {1.5f, 3.15625f},  // segment 1
                       {2.5f, 1.5f}});
}

TEST(Curve, Constructors) {
    expect_samples(Curve::linear(0, 10, 2, 20), {{0.5f, 12.5f}, {1.5f, 17.5f}, {-1, 10}, {3, 20}});
    // Zero end tangents give the smooth-step shape.
    expect_samples(Curve::ease_in_out(0, 0, 1, 1), {{0.25f, 0.15625f}, {0.5f, 0.5f}, {0.75f, 0.84375f}});
    expect_samples(Curve::ease_in_out(1, 10, 3, 20), {{1.5f, 11.5625f}, {2, 15}});
    expect_samples(Curve::constant(3), {{-1, 3}, {0.5f, 3}, {4, 3}});
}

TEST(Curve, WrapModes) {
    // Starts at t = 1 so a wrap that forgets the start offset shows.
    Curve c = Curve::linear(1, 0, 3, 4);
    expect_samples(c, {{0, 0}, {5, 4}});  // clamp by default

    c.post_wrap = WrapMode::Loop;
    // t = 5.5 is 4.5 past the start; less two lengths of 2 that leaves 0.5, so the value is 1. The
    // end key at t = 3 still gives 4 and does not wrap to 0.
    expect_samples(c, {{3, 4}, {4, 2}, {5, 0}, {5.5f, 1}, {10, 2}});
    c.post_wrap = WrapMode::PingPong;
    // Odd passes run backwards: t = 4.5 is 3.5 past the start, mirrored to 4 - 3.5 = 0.5, so the
    // value is 1.
    expect_samples(c, {{4, 2}, {4.5f, 1}, {5, 0}, {6, 2}, {7, 4}});

    c.pre_wrap = WrapMode::Loop;
    expect_samples(c, {{0.5f, 3}, {-1, 0}, {-2.5f, 1}});
    c.pre_wrap = WrapMode::PingPong;
    expect_samples(c, {{0.5f, 1}, {-1, 4}, {-2, 2}});
}

// An infinite tangent of either sign, on either side of a segment, turns it into a step; the
// neighbouring segment stays smooth.
TEST(Curve, InfiniteTangentHoldsLeftValue) {
    expect_samples(Curve({{0, 1, 0, kInf}, {1, 5, 0, 0}}), {{0, 1}, {0.5f, 1}, {0.999f, 1}, {1, 5}});
    expect_samples(Curve({{0, 1, 0, 0}, {1, 5, -kInf, 0}, {2, 6, 0, 0}}),
                   {{0.5f, 1}, {1, 5}, {1.5f, 5.5f}});
}

TEST(Curve, KeysStaySortedAndSameTimeMakesJump) {
    Curve c({{2, 20, 0, 0}, {0, 0, 0, 0}});
    EXPECT_EQ(c.keys().front().time, 0.0f);
    EXPECT_EQ(c.add_key({1, 10, 0, 0}), 1u);
    EXPECT_EQ(c.add_key({3, 30, 0, 0}), 3u);
    EXPECT_EQ(c.add_key({-1, -10, 0, 0}), 0u);
    ASSERT_EQ(c.size(), 5u);
    for (std::size_t i = 1; i < c.size(); ++i) EXPECT_LT(c.keys()[i - 1].time, c.keys()[i].time);
    EXPECT_EQ(c.start_time(), -1.0f);
    EXPECT_EQ(c.duration(), 4.0f);

    // A second key at t = 1 goes after the first: the later one wins from t = 1 on.
    EXPECT_EQ(c.add_key({1, 15, 0, 0}), 3u);
    EXPECT_NEAR(c.evaluate(0.999f), 10.0f, 1e-3f);
    EXPECT_EQ(c.evaluate(1), 15.0f);
    EXPECT_NEAR(c.evaluate(1.5f), 17.5f, 1e-5f);

    // Index 3 is the later of the two keys at t = 1, so the earlier value 10 applies again.
    c.remove_key(3);
    EXPECT_EQ(c.evaluate(1), 10.0f);
    c.remove_key(99);  // out of range is ignored
    EXPECT_EQ(c.size(), 5u);
}

// Two keys at one time give a curve that is not empty but has no length to wrap by. Times before
// the keys take the first value, and from t = 1 on the last one holds.
TEST(Curve, ZeroLengthCurveDoesNotDivideByZero) {
    Curve c({{1, 2, 0, 0}, {1, 7, 0, 0}});
    c.pre_wrap = WrapMode::Loop;
    c.post_wrap = WrapMode::PingPong;
    expect_samples(c, {{0, 2}, {1, 7}, {5, 7}});
}

}  // namespace
}  // namespace engine
