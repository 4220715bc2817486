/*
 * Fixes the rotation conventions of quaternions and their behaviour at awkward inputs: gimbal
 * lock, parallel or zero vectors, opposite directions and nearly equal rotations. Comparing two
 * Quats with EXPECT_EQ is tolerant and treats q and -q as equal, so tests that promise an exact
 * result use same_bits instead. Where a result may contain NaN, finite is checked as well. Many
 * expectations are built from euler or angle_axis, so a broken convention there shows up in
 * several tests at once; the axis table in the first test is the place to start.
 */
#include "engine/math/Quat.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/math/MathTestPrint.h"

namespace engine {
namespace {

// One NaN or infinite component is enough to fail, which is how a division by a zero length would
// show.
bool finite(Quat q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Compares components with plain float equality, so unlike operator== it tells q from -q and
// accepts no rounding error. Zeros of either sign count as equal, and a NaN makes the result
// false.
bool same_bits(Quat a, Quat b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

// The single-axis rows fix the sign of each angle: positive yaw turns forward to right, positive
// pitch turns forward down, positive roll turns right to up. The combined rows fix the order. For
// {90, 90, 90} on right, z gives up, x gives forward and y gives right again. For {0, 90, 90}, z
// gives up and y leaves it alone, whereas y first would end at back.
TEST(Quat, EulerAxesFollowLeftHandRule) {
    struct Case {
        Vec3 euler, input, expected;
    };
    const Case cases[] = {
        {{0, 90, 0}, Vec3::forward(), Vec3::right()},
        {{90, 0, 0}, Vec3::forward(), Vec3::down()},
        {{0, 0, 90}, Vec3::right(), Vec3::up()},
        {{0, -90, 0}, Vec3::forward(), Vec3::left()},
        {{0, 90, 0}, Vec3::right(), Vec3::back()},
        {{90, 0, 0}, Vec3::up(), Vec3::forward()},
        {{0, 0, 90}, Vec3::up(), Vec3::left()},
        {{0, 180, 0}, Vec3::forward(), Vec3::back()},
        // Order: z, then x, then y.
        {{90, 90, 0}, Vec3::forward(), Vec3::down()},
        {{90, 0, 90}, Vec3::right(), Vec3::forward()},
        {{90, 90, 90}, Vec3::right(), Vec3::right()},
        {{0, 90, 90}, Vec3::right(), Vec3::up()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Quat::euler(c.euler) * c.input, c.expected)
            << "euler(" << c.euler.x << ", " << c.euler.y << ", " << c.euler.z << ")";
    }
}

TEST(Quat, EulerComposesZThenXThenY) {
    const Quat qx = Quat::angle_axis(30, Vec3::right());
    const Quat qy = Quat::angle_axis(45, Vec3::up());
    const Quat qz = Quat::angle_axis(60, Vec3::forward());
    // In a product the rightmost factor acts first, so qz stands last. The next check makes sure
    // the reversed order is really a different rotation for these angles.
    EXPECT_EQ(Quat::euler(30, 45, 60), qy * qx * qz);
    EXPECT_NE(Quat::euler(30, 45, 60), qz * qx * qy);
}

TEST(Quat, ProductAppliesRightOperandFirst) {
    const Quat yaw = Quat::angle_axis(90, Vec3::up());
    const Quat pitch = Quat::angle_axis(90, Vec3::right());
    // Pitch takes forward to down, which yaw about the up axis leaves in place. In the swapped
    // product yaw takes forward to right, which pitch about the right axis leaves in place.
    EXPECT_EQ((yaw * pitch) * Vec3::forward(), Vec3::down());   // pitch first
    EXPECT_EQ((pitch * yaw) * Vec3::forward(), Vec3::right());  // yaw first
    EXPECT_EQ((yaw * pitch) * Vec3::forward(), yaw * (pitch * Vec3::forward()));
}

// Negative angles come back with 360 added, so -30 reads 330. A pitch of 120 returns as 60 with
// yaw and roll both 180: either way forward ends up pointing down and backwards. At pitch ±90 only
// a combination of y and z is determined, so z is reported as 0 and y carries it: 30 - 20 = 10 at
// 90, 30 + 20 = 50 at -90.
TEST(Quat, ToEulerReturnsAnglesInZeroTo360) {
    struct Case {
        Vec3 in, out;
    };
    const Case cases[] = {
        {{30, 45, 60}, {30, 45, 60}},
        {{-30, -45, -60}, {330, 315, 300}},
        {{0, 370, 0}, {0, 10, 0}},
        {{10, 200, 350}, {10, 200, 350}},
        {{0, 0, 0}, {0, 0, 0}},
        {{120, 0, 0}, {60, 180, 180}},  // pitch past 90 comes back as its mirror
        // Gimbal lock: z folds into y (y - z looking down, y + z looking up).
        {{90, 30, 0}, {90, 30, 0}},
        {{90, 30, 20}, {90, 10, 0}},
        {{-90, 30, 20}, {270, 50, 0}},
    };
    for (const auto& c : cases) {
        const Vec3 e = Quat::euler(c.in).to_euler();
        for (int i = 0; i < 3; ++i) {
            // 360 and 0 are the same angle; allow either side of the wrap.
            const float diff = std::fabs(delta_angle(e[i], c.out[i]));
            EXPECT_LT(diff, 2e-3f) << "in (" << c.in.x << ", " << c.in.y << ", " << c.in.z
                                   << ") axis " << i << " got " << e[i];
        }
    }
}

TEST(Quat, ToEulerRoundTripsIncludingNearGimbalLock) {
    // Pitches crowd around ±90, where y and z become hard to separate, and also go past 90, where
    // the returned angles differ from the input.
    const float pitches[] = {-90.0f, -89.999f, -89.9f, -45, 0, 12.5f, 89.9f, 89.99f, 89.999f,
                             90.0f, 90.001f, 135.0f, 269.0f};
    for (float x : pitches) {
        for (float y = -180; y <= 360; y += 67.5f) {
            for (float z = -90; z <= 360; z += 53) {
                const Quat q = Quat::euler(x, y, z);
                const Vec3 e = q.to_euler();
                for (int i = 0; i < 3; ++i) {
                    // The range is half open: a tiny negative angle wrapped by adding 360 must not
                    // come back as 360 itself.
                    EXPECT_GE(e[i], 0.0f);
                    EXPECT_LT(e[i], 360.0f);
                }
                // Rotations are compared rather than angles, because different Euler triples can
                // describe the same rotation.
                EXPECT_EQ(Quat::euler(e), q) << "euler(" << x << ", " << y << ", " << z << ")";
            }
        }
    }
}

TEST(Quat, LookRotationFacesForwardWithUpClosestToRequested) {
    EXPECT_EQ(Quat::look_rotation(Vec3::forward()), Quat::identity());
    EXPECT_EQ(Quat::look_rotation(Vec3::right()), Quat::euler(0, 90, 0));
    EXPECT_EQ(Quat::look_rotation(Vec3{0, 0, -5}), Quat::euler(0, 180, 0));
    // Asking for up along +x while facing +z is a pure roll. Roll 90 takes up to left, so reaching
    // right needs 270.
    EXPECT_EQ(Quat::look_rotation(Vec3::forward(), Vec3::right()), Quat::euler(0, 0, 270));

    // Up tilted back out of the way of forward: (-1, 1, 0)/√2, right along -z.
    const Quat q = Quat::look_rotation(Vec3{1, 1, 0});
    const float h = std::sqrt(0.5f);
    EXPECT_EQ(q.forward(), (Vec3{h, h, 0}));
    EXPECT_EQ(q.up(), (Vec3{-h, h, 0}));
    EXPECT_EQ(q.right(), Vec3::back());

    // A non-unit, non-perpendicular up only picks the side.
    const Quat r = Quat::look_rotation(Vec3{0, 0, 2}, Vec3{0, 3, 3});
    EXPECT_EQ(r, Quat::identity());
}

TEST(Quat, LookRotationDegenerateInputsStayFinite) {
    // A zero forward, or one as short as 1e-7, has no usable direction and gives exactly the
    // identity.
    EXPECT_TRUE(same_bits(Quat::look_rotation(Vec3::zero()), Quat::identity()));
    EXPECT_TRUE(same_bits(Quat::look_rotation(Vec3{0, 1e-7f, 0}), Quat::identity()));
    const Vec3 odd{-42.4387093f, 39.8192062f, 79.2871475f};
    // Up is parallel or nearly parallel to forward, so the roll is not well defined. The loop
    // therefore checks just what must hold: finite components, the requested facing and unit
    // length.
    const struct {
        Vec3 forward, up;
    } cases[] = {
        {Vec3::up(), Vec3::up()},
        {Vec3::down(), Vec3::up()},
        {Vec3{0, 5, 0}, Vec3::up()},
        {Vec3{0, -1, 1e-7f}, Vec3::up()},
        {odd, odd * 2.0f},  // long parallel up: its cross product is pure rounding noise
        {odd, odd * 2.0f + Vec3{0, 0, 1e-2f}},
    };
    for (const auto& c : cases) {
        const Quat q = Quat::look_rotation(c.forward, c.up);
        EXPECT_TRUE(finite(q));
        EXPECT_EQ(q.forward(), normalized(c.forward));
        EXPECT_NEAR(dot(q, q), 1.0f, 1e-5f);
    }
    // Whether up counts as parallel does not depend on its length (here sin = 1e-6).
    EXPECT_EQ(Quat::look_rotation(Vec3::right(), Vec3{1000, -1e-3f, 0}),
              Quat::look_rotation(Vec3::right(), Vec3{1, -1e-6f, 0}));
    const Quat zero_up = Quat::look_rotation(Vec3::right(), Vec3::zero());
    EXPECT_TRUE(finite(zero_up));
    EXPECT_EQ(zero_up.forward(), Vec3::right());
}

TEST(Quat, FromToRotationTakesShortestTurn) {
    EXPECT_EQ(Quat::from_to_rotation(Vec3::forward(), Vec3::right()), Quat::euler(0, 90, 0));
    // Lengths do not matter, here 7 for the target; a zero vector has no direction, and two lines
    // down it yields the identity.
    EXPECT_EQ(Quat::from_to_rotation(Vec3::up(), Vec3{0, 0, 7}), Quat::euler(90, 0, 0));
    EXPECT_EQ(Quat::from_to_rotation(Vec3::right(), Vec3::right() * 3), Quat::identity());
    EXPECT_EQ(Quat::from_to_rotation(Vec3::zero(), Vec3::right()), Quat::identity());

    const Vec3 from{1, 2, 3}, to{-2, 0, 1};
    const Quat q = Quat::from_to_rotation(from, to);
    EXPECT_EQ(q * normalized(from), normalized(to));
    // A turn as large as the angle between the vectors, about 83.1° here, is the shortest one; any
    // extra twist about the target would make it larger.
    EXPECT_NEAR(angle(Quat::identity(), q), angle(from, to), 1e-3f);

    // Opposite directions turn about world up when they can, so the up axis survives.
    for (Vec3 dir : {Vec3::forward(), Vec3::right(), Vec3{1, 0, -1}}) {
        const Quat turn = Quat::from_to_rotation(dir, -dir);
        EXPECT_EQ(turn * normalized(dir), -normalized(dir));
        EXPECT_EQ(turn * Vec3::up(), Vec3::up());
    }
    // Up cannot serve as the axis when it is the vector being reversed, so some perpendicular axis
    // has to be used. Which one is left open, and just the end result is checked.
    const Quat flip = Quat::from_to_rotation(Vec3::up(), Vec3::down());
    EXPECT_TRUE(finite(flip));
    EXPECT_EQ(flip * Vec3::up(), Vec3::down());
}

TEST(Quat, AngleBetweenRotations) {
    const Quat a = Quat::angle_axis(90, Vec3::right());
    EXPECT_NEAR(angle(Quat::identity(), a), 90.0f, 1e-4f);
    EXPECT_NEAR(angle(a, Quat{-a.x, -a.y, -a.z, -a.w}), 0.0f, 1e-4f);  // same rotation
    // The cosine of half of 0.01° rounds to 1 in float, so taking the arc cosine of the dot
    // product would report 0 here.
    EXPECT_NEAR(angle(Quat::identity(), Quat::angle_axis(0.01f, Vec3::up())), 0.01f, 1e-5f);
    EXPECT_NEAR(angle(Quat::euler(0, 10, 0), Quat::euler(0, 350, 0)), 20.0f, 1e-4f);
}

TEST(Quat, EqualityThresholdIsDot1Minus1e6) {
    // Builds a unit quaternion turned about y whose dot product with the identity is exactly its
    // w, namely d.
    const auto tilted = [](float d) { return Quat{0, std::sqrt(1 - d * d), 0, d}; };
    // A dot of 1 - 1e-6 corresponds to a turn of about 0.16°. That is the slack behind each
    // EXPECT_EQ between two Quats here, so finer differences need angle or same_bits.
    EXPECT_TRUE(Quat::identity() == tilted(1.0f - 0.9e-6f));
    EXPECT_FALSE(Quat::identity() == tilted(1.0f - 1.1e-6f));
    EXPECT_TRUE(Quat::identity() != tilted(1.0f - 1.1e-6f));
    // q and -q are one rotation.
    const Quat q = Quat::euler(10, 20, 30);
    EXPECT_EQ(q, (Quat{-q.x, -q.y, -q.z, -q.w}));
}

TEST(Quat, InverseAndAxes) {
    const Quat q = Quat::euler(10, 20, 30);
    EXPECT_EQ(q * q.inverse(), Quat::identity());
    EXPECT_EQ(q.inverse() * (q * Vec3{1, 2, 3}), (Vec3{1, 2, 3}));
    // Inverse of a non-unit quaternion still undoes it.
    const Quat big{q.x * 2, q.y * 2, q.z * 2, q.w * 2};
    EXPECT_EQ(big * inverse(big), Quat::identity());
    // A zero quaternion has no inverse and no direction; both calls fall back to the identity
    // instead of dividing by zero.
    EXPECT_TRUE(same_bits(inverse(Quat{0, 0, 0, 0}), Quat::identity()));
    EXPECT_TRUE(same_bits(Quat{0, 0, 0, 0}.normalized(), Quat::identity()));

    const Quat yaw = Quat::euler(0, 90, 0);
    EXPECT_EQ(yaw.forward(), Vec3::right());
    EXPECT_EQ(yaw.right(), Vec3::back());
    EXPECT_EQ(yaw.up(), Vec3::up());
}

TEST(Quat, BlendsTakeShorterWayAndClamp) {
    const Quat a = Quat::identity();
    const Quat b = Quat::angle_axis(90, Vec3::up());
    const Quat neg_b{-b.x, -b.y, -b.z, -b.w};  // same rotation, far side of the sphere

    // The dot product of a and neg_b is negative. The blend has to flip one sign first, or it
    // would travel the 270° way round instead of 90°.
    for (Quat target : {b, neg_b}) {
        EXPECT_EQ(Quat::lerp(a, target, 0.5f), Quat::angle_axis(45, Vec3::up()));
        EXPECT_EQ(Quat::slerp(a, target, 0.5f), Quat::angle_axis(45, Vec3::up()));
        // Slerp keeps constant speed; the linear blend would be at 21.6° here.
        EXPECT_EQ(Quat::slerp(a, target, 0.25f), Quat::angle_axis(22.5f, Vec3::up()));
        // The linear blend is about 0.9° off here, well outside the equality tolerance, so this
        // does tell the two blends apart.
        EXPECT_NE(Quat::lerp(a, target, 0.25f), Quat::angle_axis(22.5f, Vec3::up()));
        EXPECT_EQ(Quat::lerp(a, target, 2.0f), b);
        EXPECT_EQ(Quat::lerp(a, target, -1.0f), a);
        EXPECT_EQ(Quat::slerp(a, target, 2.0f), b);
        EXPECT_EQ(Quat::slerp(a, target, -1.0f), a);
    }
    // Unclamped linear blend at t = 2: normalise(-a + 2b) is 2·atan(√2 / (√2 - 1)) = 147.3501°.
    const Quat far = Quat::lerp_unclamped(a, b, 2.0f);
    EXPECT_NEAR(dot(far, far), 1.0f, 1e-6f);
    EXPECT_NEAR(angle(a, far), 147.3501f, 1e-3f);
    // Constant speed carries on past the end: 1.5 * 90° = 135°.
    EXPECT_NEAR(angle(a, Quat::slerp_unclamped(a, b, 1.5f)), 135.0f, 1e-3f);

    const Quat l = Quat::lerp(a, b, 0.3f);
    EXPECT_NEAR(dot(l, l), 1.0f, 1e-6f);
    // At 1e-4° the dot product rounds to 1, so the sine a plain slerp divides by would be 0.
    const Quat close = Quat::angle_axis(1e-4f, Vec3::right());
    EXPECT_TRUE(finite(Quat::slerp(a, close, 0.5f)));
    EXPECT_EQ(Quat::slerp(a, close, 0.5f), a);
}

TEST(Quat, RotateTowardsArrivesExactlyAndNeverOvershoots) {
    const Quat a = Quat::euler(10, 0, 0);
    const Quat b = Quat::euler(10, 90, 40);
    const float total = angle(a, b);

    const Quat part = Quat::rotate_towards(a, b, 30);
    EXPECT_NEAR(angle(a, part), 30.0f, 1e-3f);
    // The two partial angles add up to the total, so the step stayed on the shortest arc.
    EXPECT_NEAR(angle(part, b), total - 30.0f, 1e-3f);
    // A step that covers the whole angle returns the target's own components, which lets callers
    // test for arrival by equality.
    EXPECT_TRUE(same_bits(Quat::rotate_towards(a, b, total), b));
    const Quat neg_b{-b.x, -b.y, -b.z, -b.w};  // exactly the target given, not an equivalent
    EXPECT_TRUE(same_bits(Quat::rotate_towards(a, neg_b, total), neg_b));
    EXPECT_TRUE(same_bits(Quat::rotate_towards(a, b, 720), b));
    EXPECT_TRUE(same_bits(Quat::rotate_towards(b, b, 0), b));
    EXPECT_EQ(Quat::rotate_towards(a, b, -10), a);  // negative step: stays put

    Quat q = a;
    float remaining = total;
    int steps = 0;
    // The cap of 50 keeps a rotation that never arrives from hanging the test.
    while (!same_bits(q, b) && steps < 50) {
        q = Quat::rotate_towards(q, b, 7);
        const float left = angle(q, b);
        EXPECT_LE(left, remaining + 1e-3f);
        // Each step covers 7°, except the last, which covers just what was left.
        EXPECT_NEAR(remaining - left, std::fmin(7.0f, remaining), 2e-2f);
        remaining = left;
        ++steps;
    }
    EXPECT_TRUE(same_bits(q, b));
    // Rounding total / 7 down and adding one gives the steps needed; the second extra one allows
    // for rounding.
    EXPECT_LE(steps, static_cast<int>(total / 7) + 2);

    // Half a turn apart still moves by the step.
    const Quat opposite = Quat::euler(0, 180, 0);
    // The quaternions are perpendicular here, so neither way round is shorter. The result must
    // still be 90° from the start, whichever way it goes.
    EXPECT_NEAR(angle(Quat::identity(), Quat::rotate_towards(Quat::identity(), opposite, 90)),
                90.0f, 1e-3f);
}

}  // namespace
}  // namespace engine
