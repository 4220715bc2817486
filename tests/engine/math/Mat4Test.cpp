/*
 * Pins down the matrix conventions of the engine: storage order, composition order, handedness and
 * clip depth. Expected values come from hand-worked numbers or from a second route through the
 * same API, such as a TRS matrix against the product of its three parts. Whole matrices go through
 * expect_near, while transformed points and vectors are compared with EXPECT_EQ. The tests share
 * no state and can run in any order.
 */
#include "engine/math/Mat4.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/math/MathTestPrint.h"

namespace engine {
namespace {

// Compares element by element and names the failing (row, column). A tol of 0 demands equal
// values, which the identity checks use.
void expect_near(const Mat4& a, const Mat4& b, float tol = 1e-5f) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a(r, c), b(r, c), tol) << "(" << r << ", " << c << ")";
    }
}

TEST(Mat4, LayoutIsColumnMajor) {
    const Mat4 t = Mat4::translate({5, 6, 7});
    // Elements sit at column * 4 + row, so the translation in column 3 fills m[12] to m[14].
    EXPECT_EQ(t.m[12], 5.0f);
    EXPECT_EQ(t.m[13], 6.0f);
    EXPECT_EQ(t.m[14], 7.0f);
    EXPECT_EQ(t(0, 3), 5.0f);
    EXPECT_EQ(t.column(3), (Vec4{5, 6, 7, 1}));
    EXPECT_EQ(t.row(0), (Vec4{1, 0, 0, 5}));
    EXPECT_EQ(t.transposed().row(3), (Vec4{5, 6, 7, 1}));
    EXPECT_EQ(t.translation(), (Vec3{5, 6, 7}));
    expect_near(Mat4{}, Mat4::identity(), 0);

    Mat4 m;
    m.set_row(1, {1, 2, 3, 4});
    EXPECT_EQ(m(1, 2), 3.0f);
    // Row 1, column 2 is stored at 2 * 4 + 1 = 9; a row-major layout would put it at 6.
    EXPECT_EQ(m.m[9], 3.0f);
}

TEST(Mat4, TrsScalesThenRotatesThenTranslates) {
    const Mat4 m = Mat4::trs({1, 2, 3}, Quat::euler(0, 90, 0), {2, 2, 2});
    // forward * 2 -> (0, 0, 2), yaw 90 -> (2, 0, 0), + position.
    EXPECT_EQ(m.transform_point(Vec3::forward()), (Vec3{3, 2, 3}));
    // A vector ignores the translation, so the position (1, 2, 3) is not added here.
    EXPECT_EQ(m.transform_vector(Vec3::forward()), (Vec3{2, 0, 0}));
    EXPECT_TRUE(m.is_affine());

    const Vec3 pos{-4, 0.5f, 9};
    const Quat rot = Quat::euler(20, 130, -40);
    const Vec3 s{1.5f, 0.25f, 3};
    const Mat4 composed = Mat4::translate(pos) * Mat4::rotate(rot) * Mat4::scale(s);
    expect_near(Mat4::trs(pos, rot, s), composed);
    const Vec3 p{0.3f, -2, 5};
    EXPECT_EQ(Mat4::trs(pos, rot, s).transform_point(p), pos + rot * scale(s, p));
    // Rotation has determinant 1 and translation adds nothing, which leaves the product of the
    // scales, 1.125.
    EXPECT_NEAR(Mat4::trs(pos, rot, s).determinant(), 1.5f * 0.25f * 3, 1e-5f);
}

TEST(Mat4, ProductAppliesRightOperandFirst) {
    const Mat4 a = Mat4::translate({10, 0, 0});
    const Mat4 b = Mat4::scale({2, 2, 2});
    // Scale first gives 1 * 2 + 10 = 12; with the operands swapped, translation comes first and
    // gives (1 + 10) * 2 = 22.
    EXPECT_EQ((a * b).transform_point({1, 1, 1}), (Vec3{12, 2, 2}));
    EXPECT_EQ((b * a).transform_point({1, 1, 1}), (Vec3{22, 2, 2}));
}

TEST(Mat4, InverseRoundTrips) {
    // Hand-computed: (T(1,2,3) S(2,4,8))^-1 = S(1/2,1/4,1/8) T(-1,-2,-3).
    const Mat4 ts = Mat4::translate({1, 2, 3}) * Mat4::scale({2, 4, 8});
    Mat4 expected = Mat4::scale({0.5f, 0.25f, 0.125f});
    expected.set_column(3, {-0.5f, -0.5f, -0.375f, 1});
    expect_near(ts.inverse(), expected);

    const Mat4 m = Mat4::trs({-4, 0.5f, 9}, Quat::euler(20, 130, -40), {1.5f, 0.25f, 3});
    expect_near(m * m.inverse(), Mat4::identity());
    expect_near(m.inverse() * m, Mat4::identity());
    const Vec3 p{0.3f, -2, 5};
    EXPECT_EQ(m.inverse().transform_point(m.transform_point(p)), p);

    // A full projective matrix, not just an affine one.
    Mat4 g;
    // The last row is not (0, 0, 0, 1), so an inverse that assumes an affine matrix would fail
    // here. The determinant is -1, well away from singular.
    g.set_row(0, {2, 1, 0, 3});
    g.set_row(1, {0, 1, 4, 1});
    g.set_row(2, {1, 0, 1, 2});
    g.set_row(3, {0.5f, 0, 1, 1});
    expect_near(g * g.inverse(), Mat4::identity());
    EXPECT_NEAR(g.determinant() * g.inverse().determinant(), 1.0f, 1e-5f);
}

TEST(Mat4, SingularInverseIsIdentity) {
    // No inverse exists for the first two, and the third has determinant 1e-39, below the smallest
    // normal float. The fallback must be exactly the identity, hence tolerance 0.
    const Mat4 singular[] = {
        Mat4::scale({1, 0, 1}),
        Mat4::scale({0, 0, 0}) * Mat4::translate({1, 2, 3}),
        Mat4::scale({1e-13f, 1e-13f, 1e-13f}),  // determinant underflows
    };
    for (const Mat4& s : singular) expect_near(s.inverse(), Mat4::identity(), 0);
    Mat4 zero;
    zero.m.fill(0);
    expect_near(zero.inverse(), Mat4::identity(), 0);
}

TEST(Mat4, PerspectiveMapsLeftHandedViewToMinusOneOneDepth) {
    const float fov = 60, aspect = 2, n = 0.5f, f = 100;
    const Mat4 p = Mat4::perspective(fov, aspect, n, f);
    EXPECT_FALSE(p.is_affine());
    // transform_point divides by w: the far point has clip w = 100 and still comes out at depth 1.
    EXPECT_NEAR(p.transform_point({0, 0, n}).z, -1.0f, 1e-5f);
    EXPECT_NEAR(p.transform_point({0, 0, f}).z, 1.0f, 1e-4f);
    EXPECT_NEAR((p * Vec4{0, 0, 10, 1}).w, 10.0f, 1e-5f);  // clip w is the view depth

    // Points on the frustum's top and right edges land on the clip border.
    const float z = 10;
    // The field of view is vertical: at depth 10 the half height is 10 * tan(30°), about 5.77, and
    // the aspect of 2 doubles it to get the half width.
    const float half_h = std::tan(fov * 0.5f * kDeg2Rad) * z;
    EXPECT_NEAR(p.transform_point({0, half_h, z}).y, 1.0f, 1e-5f);
    EXPECT_NEAR(p.transform_point({half_h * aspect, 0, z}).x, 1.0f, 1e-5f);
    EXPECT_NEAR(p.transform_point({-half_h * aspect, -half_h, z}).x, -1.0f, 1e-5f);
}

TEST(Mat4, LookAtMovesEyeToOriginFacingPlusZ) {
    const Mat4 v = Mat4::look_at({1, 2, 3}, {1, 2, 10});
    EXPECT_EQ(v.transform_point({1, 2, 3}), Vec3{});
    EXPECT_EQ(v.transform_point({1, 2, 10}), (Vec3{0, 0, 7}));

    // Looking along +x turns world +x into view +z, and world -z into view right, as up × forward
    // requires in this left-handed system.
    const Mat4 side = Mat4::look_at({0, 0, 0}, {5, 0, 0});
    EXPECT_EQ(side.transform_point({5, 0, 0}), (Vec3{0, 0, 5}));
    EXPECT_EQ(side.transform_vector(Vec3::up()), Vec3::up());
    EXPECT_EQ(side.transform_vector(Vec3::back()), Vec3::right());
}

}  // namespace
}  // namespace engine
