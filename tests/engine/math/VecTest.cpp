/*
 * Checks the vector functions against hand-worked values, two of them at compile time and the
 * others at run time. EXPECT_EQ on a vector goes through the tolerant operator==, which accepts a
 * result when its squared distance from the expected one is below 1e-10. Where a result has to be
 * exact, the tests compare the float components one by one instead. The tests share no state, so
 * they can run in any order.
 */
#include "engine/math/Vec.h"

#include <gtest/gtest.h>

#include "tests/engine/math/MathTestPrint.h"

namespace engine {
namespace {

// Breaks the build, not a test run, if the constructor, + or == stops being constexpr.
static_assert(Vec3{1, 2, 3} + Vec3{1, 1, 1} == Vec3{2, 3, 4}, "usable in constant expressions");
static_assert(cross(Vec3::right(), Vec3::up()) == Vec3::forward());

TEST(Vec, EqualityThresholdIsSquaredDistance1e10) {
    // 9e-6 squared is 8.1e-11 (equal); 1.1e-5 squared is 1.21e-10 (different).
    const Vec3 base{1, 2, 3};
    // Near 3 a float moves in steps of about 2.4e-7, so the stored sum is really about 9.06e-6
    // away; its square, 8.2e-11, still lies below the limit.
    EXPECT_TRUE((base == base + Vec3{0, 0, 9e-6f}));
    EXPECT_TRUE((base != base + Vec3{0, 0, 1.1e-5f}));
    EXPECT_TRUE((base == base + Vec3{6e-6f, 6e-6f, 0}));   // 7.2e-11 in total
    EXPECT_FALSE((base == base + Vec3{8e-6f, 8e-6f, 0}));  // 1.28e-10 in total
    EXPECT_TRUE((Vec2{} == Vec2{9e-6f, 0}));
    EXPECT_FALSE((Vec2{} == Vec2{1.1e-5f, 0}));
    EXPECT_FALSE((Vec4{} == Vec4{0, 0, 0, 1.1e-5f}));
}

TEST(Vec, ArithmeticAndAccess) {
    Vec3 v{1, 2, 3};
    EXPECT_EQ(v * 2.0f, (Vec3{2, 4, 6}));
    EXPECT_EQ(2.0f * v, (Vec3{2, 4, 6}));
    EXPECT_EQ(v / 2.0f, (Vec3{0.5f, 1, 1.5f}));
    EXPECT_EQ(-v, (Vec3{-1, -2, -3}));
    EXPECT_EQ(scale(v, Vec3{2, 3, 4}), (Vec3{2, 6, 12}));
    EXPECT_EQ(min(v, Vec3{3, 0, 3}), (Vec3{1, 0, 3}));
    EXPECT_EQ(max(v, Vec3{3, 0, 3}), (Vec3{3, 2, 3}));
    v[1] = 7;
    EXPECT_EQ(v.y, 7.0f);
    EXPECT_EQ(v[2], 3.0f);
    v += Vec3{1, 1, 1};
    EXPECT_EQ(v, (Vec3{2, 8, 4}));
    EXPECT_EQ(to_vec3(Vec2{1, 2}, 3), (Vec3{1, 2, 3}));
    EXPECT_EQ(xy(Vec3{1, 2, 3}), (Vec2{1, 2}));
}

TEST(Vec, CrossFollowsUsualFormula) {
    EXPECT_EQ(cross(Vec3::right(), Vec3::up()), Vec3::forward());
    EXPECT_EQ(cross(Vec3::up(), Vec3::forward()), Vec3::right());
    EXPECT_EQ(cross(Vec3::forward(), Vec3::right()), Vec3::up());
    // No component is zero here, so a wrong index or sign shows that the axis cases could hide: x
    // = 2·6 - 3·5 = -3, y = 3·4 - 1·6 = 6, z = 1·5 - 2·4 = -3.
    EXPECT_EQ(cross(Vec3{1, 2, 3}, Vec3{4, 5, 6}), (Vec3{-3, 6, -3}));
}

TEST(Vec, LengthAndNormalized) {
    EXPECT_FLOAT_EQ(length(Vec3{3, 4, 0}), 5.0f);
    EXPECT_FLOAT_EQ(sqr_length(Vec3{3, 4, 0}), 25.0f);
    EXPECT_FLOAT_EQ(distance(Vec2{1, 1}, Vec2{4, 5}), 5.0f);
    EXPECT_EQ(normalized(Vec3{3, 4, 0}), (Vec3{0.6f, 0.8f, 0}));
    EXPECT_EQ(normalized(Vec2{0, -2}), (Vec2{0, -1}));
    // Below 1e-5 the result is exactly zero, not a noisy direction.
    const Vec3 tiny = normalized(Vec3{9e-6f, 0, 0});
    // Compared as a float because the tolerant == would also take a leftover of 9e-6 for zero.
    EXPECT_EQ(tiny.x, 0.0f);
    EXPECT_EQ(normalized(Vec3{2e-5f, 0, 0}), Vec3::right());
}

TEST(Vec, AngleInDegrees) {
    struct Case {
        Vec3 a, b;
        float degrees;
    };
    const Case cases[] = {
        {Vec3::right(), Vec3::up(), 90},       {Vec3::right(), Vec3::left(), 180},
        {Vec3::right(), Vec3{1, 1, 0}, 45},    {Vec3{2, 0, 0}, Vec3{5, 0, 0}, 0},
        {Vec3::zero(), Vec3::right(), 0},      {Vec3{1, 0, 0}, Vec3{-1, 1, 0}, 135},
        {Vec3{1, 0, 0}, Vec3{1, 1e-4f, 0}, 0.0057295779f},  // acos of the dot would give 0
    };
    for (const auto& c : cases) {
        // The allowance grows with the angle, from 1e-5 at 0 degrees to about 1.8e-3 at 180. For
        // the 0.0057 degree case it stays near 1e-5, tight enough to refuse a result of 0.
        EXPECT_NEAR(angle(c.a, c.b), c.degrees, 1e-5f * (1 + c.degrees));
    }
    EXPECT_NEAR(angle(Vec2{1, 0}, Vec2{0, -1}), 90.0f, 1e-5f);
    EXPECT_NEAR(angle(Vec2{1, 0}, Vec2{-1, 1}), 135.0f, 1e-4f);
    EXPECT_EQ(angle(Vec2{}, Vec2{1, 0}), 0.0f);
}

TEST(Vec, MoveTowardsArrivesExactlyAndNeverOvershoots) {
    const Vec3 target{3, 4, 0};
    EXPECT_EQ(move_towards(Vec3{}, target, 1.0f), (Vec3{0.6f, 0.8f, 0}));
    // A negative step leaves the point where it is; it does not back away from the target.
    EXPECT_EQ(move_towards(Vec3{}, target, -1.0f), Vec3{});
    const Vec3 exact = move_towards(Vec3{}, target, 5.0f);
    EXPECT_TRUE(exact.x == 3.0f && exact.y == 4.0f && exact.z == 0.0f);
    // A step of exactly the distance arrives even where current + (target - current) rounds.
    const Vec3 rounded = move_towards(Vec3{1e8f, 0, 0}, Vec3{0.1f, 0, 0}, 1e8f);
    // At 1e8 floats lie 8 apart, so 0.1 - 1e8 rounds to -1e8, and adding that to the start would
    // give 0, not 0.1.
    EXPECT_EQ(rounded.x, 0.1f);

    Vec3 p{0.1f, -0.3f, 0.7f};
    const Vec3 goal{-1.3f, 2.9f, 0.2f};
    float previous = distance(p, goal);
    int steps = 0;
    // Compares components because == would already stop within 1e-5 of the goal. The cap of 100
    // ends the loop if the goal is never reached exactly.
    while (!(p.x == goal.x && p.y == goal.y && p.z == goal.z) && steps < 100) {
        p = move_towards(p, goal, 0.3f);
        const float d = distance(p, goal);
        EXPECT_LE(d, previous);
        previous = d;
        ++steps;
    }
    EXPECT_TRUE(p.x == goal.x && p.y == goal.y && p.z == goal.z);
    EXPECT_LE(steps, 13);  // 3.56 / 0.3 -> 12 steps, plus one for rounding

    const Vec2 g2{1.0f, 0.0f};
    EXPECT_EQ(move_towards(Vec2{}, g2, 0.4f), (Vec2{0.4f, 0}));
    const Vec2 arrived = move_towards(Vec2{0.7f, 0}, g2, 0.3f);
    EXPECT_TRUE(arrived.x == 1.0f && arrived.y == 0.0f);
}

TEST(Vec, LerpClampsUnlessAskedNot) {
    const Vec3 a{0, 0, 0}, b{2, 4, 6};
    EXPECT_EQ(lerp(a, b, 0.5f), (Vec3{1, 2, 3}));
    EXPECT_EQ(lerp(a, b, 2.0f), b);
    EXPECT_EQ(lerp(a, b, -1.0f), a);
    EXPECT_EQ(lerp_unclamped(a, b, 2.0f), (Vec3{4, 8, 12}));
    EXPECT_EQ(lerp(Vec2{0, 0}, Vec2{2, 2}, 3.0f), (Vec2{2, 2}));
}

TEST(Vec, Projection) {
    const Vec3 v{1, 2, 3};
    EXPECT_EQ(project(v, Vec3{0, 2, 0}), (Vec3{0, 2, 0}));
    // The axis need not be a unit vector: the dot product 3 over the squared length 2 gives 1.5
    // times the axis.
    EXPECT_EQ(project(v, Vec3{1, 1, 0}), (Vec3{1.5f, 1.5f, 0}));
    EXPECT_EQ(project_on_plane(v, Vec3::up()), (Vec3{1, 0, 3}));
    EXPECT_EQ(project_on_plane(v, Vec3{0, -5, 0}), (Vec3{1, 0, 3}));
    // A zero axis has squared length 0, and dividing by it would give NaN. The projection is zero
    // instead, and projecting on such a plane returns v unchanged.
    EXPECT_EQ(project(v, Vec3{}), Vec3{});
    EXPECT_EQ(project_on_plane(v, Vec3{}), v);
}

}  // namespace
}  // namespace engine
