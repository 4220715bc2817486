/*
 * Sums frame timings until the window's time has gathered, then publishes their averages for
 * text() and starts again.
 */
#include "platform/sdl/Overlay.h"

#include <cstdio>

namespace zelk::platform {

void Overlay::add_frame(double frame_ms, double game_ms, double draw_ms) {
    ++frames_;
    sum_frame_ += frame_ms;
    sum_game_ += game_ms;
    sum_draw_ += draw_ms;
    // Time closes the window, not a frame count: at 16 ms a frame, a 0.5 s window closes on frame
    // 32 with 512 ms, giving 62.5 fps.
    if (sum_frame_ < window_ * 1000) return;
    const double n = frames_;
    stats_.frame_ms = sum_frame_ / n;
    stats_.game_ms = sum_game_ / n;
    stats_.draw_ms = sum_draw_ / n;
    stats_.fps = sum_frame_ > 0 ? n * 1000 / sum_frame_ : 0;
    frames_ = 0;
    sum_frame_ = sum_game_ = sum_draw_ = 0;
}

std::string Overlay::text() const {
    char buf[160];
    std::snprintf(buf, sizeof buf, "%.0f fps  %.1f ms (game %.1f, draw %.1f)\ndraw calls %d  objects %zu", stats_.fps,
                  stats_.frame_ms, stats_.game_ms, stats_.draw_ms, stats_.draw_calls, stats_.objects);
    return buf;
}

}  // namespace zelk::platform
