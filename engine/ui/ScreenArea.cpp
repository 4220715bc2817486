/*
 * Narrows an over-wide frame to a centred full-height area in whole pixels: 1920 by 1080 allows a
 * width of 810, so x is 555.
 */
#include "engine/ui/ScreenArea.h"

#include <algorithm>
#include <cmath>

namespace engine {

ScreenArea screen_area(int frame_width, int frame_height) {
    if (frame_width <= 0 || frame_height <= 0) return {};
    const long widest = std::lround(static_cast<double>(frame_height) * kWidestScreenAspect);
    if (frame_width <= widest) return {0, 0, frame_width, frame_height};
    const int width = static_cast<int>(std::max(1L, widest));
    return {(frame_width - width) / 2, 0, width, frame_height};
}

}  // namespace engine
