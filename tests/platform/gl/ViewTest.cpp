// The view tests the renderer culls with: plain functions of a matrix and a box, no context.
#include "platform/gl/View.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace engine;
using zelk::gl::kWholeView;
using zelk::gl::outside_view;

struct CullCase {
    const char* name;
    Bounds box;
    Vec4 rect;
    bool outside;
};

class ViewCulling : public ::testing::TestWithParam<CullCase> {};

// An eye at the origin looking along +z, 60 degrees, square, clip planes 0.3 and 100.
TEST_P(ViewCulling, DropsOnlyBoxesWhollyBeyondOnePlane) {
    // True means the box can be left out of the frame, so doubtful boxes must give false.
    const CullCase& k = GetParam();
    EXPECT_EQ(outside_view(Mat4::perspective(60, 1, 0.3f, 100), k.box, k.rect), k.outside);
}

// Left, bottom, right, top as fractions of the view.
const Vec4 kLeftHalf{0, 0, 0.5f, 1};

// At depth 10 the view reaches 10 * tan(30 degrees) = 5.77 to each side. The second triple is half
// sizes, so the box at 6.5 spans 5.5 to 7.5 and crosses that edge. The box at x = 3 is in the
// whole view but right of the middle, where the left half ends. NaN must not cause a box to be
// dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, ViewCulling,
    ::testing::Values(CullCase{"InFront", {{0, 0, 10}, {1, 1, 1}}, kWholeView, false},
                      CullCase{"OffToTheRight", {{30, 0, 10}, {1, 1, 1}}, kWholeView, true},
                      CullCase{"Above", {{0, 30, 10}, {1, 1, 1}}, kWholeView, true},
                      CullCase{"CrossingTheEdge", {{6.5f, 0, 10}, {1, 1, 1}}, kWholeView, false},
                      CullCase{"BehindTheEye", {{0, 0, -10}, {1, 1, 1}}, kWholeView, true},
                      CullCase{"AroundTheEye", {{0, 0, 0}, {1, 1, 1}}, kWholeView, false},
                      CullCase{"BeyondTheFarPlane", {{0, 0, 500}, {1, 1, 1}}, kWholeView, true},
                      CullCase{"RightOfANarrowerView", {{3, 0, 10}, {0.5f, 0.5f, 0.5f}}, kLeftHalf, true},
                      CullCase{"InANarrowerView", {{-3, 0, 10}, {0.5f, 0.5f, 0.5f}}, kLeftHalf, false},
                      CullCase{"NotANumber", {{NAN, 0, 10}, {1, 1, 1}}, kWholeView, false}),
    [](const auto& p) { return std::string(p.param.name); });

// The other side: outside-only surfaces wholly within the scanner's rectangle are hidden by it.
TEST(ViewWithin, HoldsOnlyForBoxesWhollyInsideTheRectangleAndInFront) {
    const Mat4 view_proj = Mat4::perspective(60, 1, 0.3f, 100);
    EXPECT_TRUE(zelk::gl::within_view(view_proj, {{-3, 0, 10}, {0.5f, 0.5f, 0.5f}}, kLeftHalf));
    // Spans x from -0.7 to 0.3, while the rectangle ends at 0.
    EXPECT_FALSE(zelk::gl::within_view(view_proj, {{-0.2f, 0, 10}, {0.5f, 0.5f, 0.5f}}, kLeftHalf)) << "across its edge";
    EXPECT_FALSE(zelk::gl::within_view(view_proj, {{-3, 0, -10}, {0.5f, 0.5f, 0.5f}}, kLeftHalf)) << "behind the eye";
    // NaN gives false here as in outside_view(), so in both tests a broken box is drawn rather
    // than hidden.
    EXPECT_FALSE(zelk::gl::within_view(view_proj, {{NAN, 0, 10}, {0.5f, 0.5f, 0.5f}}, kLeftHalf));
    // The left edge, 0.6, is past the right edge, 0.4, so nothing can be inside.
    EXPECT_FALSE(zelk::gl::within_view(view_proj, {{0, 0, 10}, {0.1f, 0.1f, 0.1f}}, {0.6f, 0, 0.4f, 1})) << "no rectangle";
}

TEST(RoundPixels, ShrinkWithDistanceAndFollowTheWidth) {
    zelk::gl::View view;
    view.eye = {0, 0, 0};
    view.forward = {0, 0, 1};
    view.focal_px = 1000;
    const auto at = [&](Vec3 p, Vec3 scale) { return zelk::gl::round_pixels_across(view, Mat4::trs(p, Quat::identity(), scale)); };
    // Width times focal length over distance: 1 * 1000 / 10 = 100 pixels.
    EXPECT_FLOAT_EQ(at({0, 0, 10}, {1, 1, 1}), 100);
    EXPECT_FLOAT_EQ(at({0, 0, 20}, {1, 1, 1}), 50);
    EXPECT_FLOAT_EQ(at({0, 0, 10}, {0.1f, 5, 0.1f}), 10) << "a thin limb is as round as it is wide";
    // Half a unit away, a body one unit wide touches the eye, so no finite size fits.
    EXPECT_TRUE(std::isinf(at({0, 0, 0.5f}, {1, 1, 1}))) << "reaching the eye: full detail";
}

}  // namespace
