/*
 * Checks the overlay's averages and text against figures worked out by hand.
 */
#include <gtest/gtest.h>

#include "platform/sdl/Overlay.h"

namespace zelk::platform {
namespace {

TEST(Overlay, AveragesOverItsWindowAndShowsTheFigures) {
    Overlay overlay(0.1);
    overlay.add_frame(20, 4, 6);
    overlay.add_frame(40, 8, 10);
    EXPECT_EQ(overlay.stats(), FrameStats{}) << "nothing shown before the window has gathered";
    overlay.add_frame(40, 6, 8);  // 100 ms gathered: three frames
    // Three frames in 0.1 s are 30 fps; game time is (4 + 8 + 6) / 3 = 6.
    EXPECT_DOUBLE_EQ(overlay.stats().fps, 30);
    EXPECT_DOUBLE_EQ(overlay.stats().game_ms, 6);
    EXPECT_DOUBLE_EQ(overlay.stats().draw_ms, 8);
    overlay.set_draw_calls(12);
    overlay.set_objects(340);
    EXPECT_EQ(overlay.text(), "30 fps  33.3 ms (game 6.0, draw 8.0)\ndraw calls 12  objects 340");
    // This frame fills the window alone: 1 / 0.1 = 10 fps.
    overlay.add_frame(100, 1, 1);  // the next window starts afresh
    EXPECT_DOUBLE_EQ(overlay.stats().fps, 10);
    EXPECT_DOUBLE_EQ(overlay.stats().game_ms, 1);
}

}  // namespace
}  // namespace zelk::platform
