// The occlusion map the renderer leaves hidden surfaces out with: a wrong "hidden" would make
// things vanish, so every case where something might show must answer "not hidden".
#include "platform/gl/Occlusion.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;
using zelk::gl::OcclusionMap;

struct HideCase {
    const char* name;
    Bounds box;
    bool hidden;
};

class Occlusion : public ::testing::TestWithParam<HideCase> {};

// An eye at the origin looking along +z (60 degrees, 200 x 200 pixels); a solid wall 4 x 4 x 0.5
// centred 5 ahead.
TEST_P(Occlusion, HidesOnlyBoxesWhollyBehindTheSolidWall) {
    OcclusionMap map;
    map.begin(Mat4::perspective(60, 1, 0.3f, 100), {0, 0, 200, 200});
    map.add_solid(Mat4::translate({0, 0, 5}) * Mat4::scale({4, 4, 0.5f}), {0.5f, 0.5f, 0.5f});
    EXPECT_EQ(map.hidden(GetParam().box), GetParam().hidden);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Occlusion,
    ::testing::Values(HideCase{"BehindItsMiddle", {{0, 0, 10}, {1, 1, 1}}, true},
                      HideCase{"InFrontOfIt", {{0, 0, 3}, {0.2f, 0.2f, 0.2f}}, false},
                      HideCase{"ReachingIntoIt", {{0, 0, 5.5f}, {0.5f, 0.5f, 0.5f}}, false},
                      HideCase{"BehindItButStickingOut", {{3.5f, 0, 10}, {1, 1, 1}}, false},
                      HideCase{"BesideIt", {{6, 0, 10}, {1, 1, 1}}, false},
                      HideCase{"AroundTheEye", {{0, 0, 0}, {1, 1, 1}}, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(OcclusionMap, AnEmptyMapOrASolidReachingBehindTheEyeHidesNothing) {
    OcclusionMap map;
    map.begin(Mat4::perspective(60, 1, 0.3f, 100), {0, 0, 200, 200});
    const Bounds far{{0, 0, 50}, {1, 1, 1}};
    EXPECT_FALSE(map.hidden(far));
    map.add_solid(Mat4::scale({4, 4, 4}), {0.5f, 0.5f, 0.5f});  // the eye inside it
    EXPECT_FALSE(map.hidden(far));
}

}  // namespace
