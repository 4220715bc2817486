#include <gtest/gtest.h>

#include "engine/ui/ScreenArea.h"

namespace engine::test {
namespace {

TEST(ScreenArea, PortraitFramesAreTheScreenAndWiderOnesAreLetterboxedTo3x4) {
    struct Case {
        int width, height;
        ScreenArea area;
    };
    const Case cases[] = {
        {1080, 2400, {0, 0, 1080, 2400}},  // phones fill the frame
        {1080, 1920, {0, 0, 1080, 1920}},
        {1536, 2048, {0, 0, 1536, 2048}},  // exactly 3:4
        {1537, 2048, {0, 0, 1536, 2048}},  // a pixel wider: centred, the odd pixel to the right
        {2048, 2048, {256, 0, 1536, 2048}},
        {1920, 1080, {555, 0, 810, 1080}},  // landscape window
        {1, 1, {0, 0, 1, 1}},              // rounds to nothing wide: keep one column
        {0, 1080, {}},
        {1920, 0, {}},
        {-5, -5, {}},
    };
    for (const Case& c : cases) {
        const ScreenArea a = screen_area(c.width, c.height);
        EXPECT_EQ(a, c.area) << c.width << "x" << c.height << " gives " << a.x << "," << a.y << " " << a.width << "x"
                             << a.height;
    }
}

}  // namespace
}  // namespace engine::test
