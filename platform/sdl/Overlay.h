#pragma once
// Frame statistics for a development overlay: averaged over the last half second so the figures
// can be read, as one text block the renderer draws. F3 toggles it (DesktopLoop wires the key).
#include <cstddef>
#include <string>

namespace zelk::platform {

struct FrameStats {
    double fps = 0;
    double frame_ms = 0;  // whole frame, swap and vsync wait included
    double game_ms = 0;   // events and the world's step
    double draw_ms = 0;   // the draw callback
    int draw_calls = 0;   // of the last frame
    size_t objects = 0;   // of the last frame
    friend bool operator==(const FrameStats&, const FrameStats&) = default;
};

class Overlay {
public:
    explicit Overlay(double window_seconds = 0.5) : window_(window_seconds) {}

    bool visible() const { return visible_; }
    void set_visible(bool visible) { visible_ = visible; }
    void toggle() { visible_ = !visible_; }

    // One frame's timings; the shown figures change once the window's time has gathered.
    void add_frame(double frame_ms, double game_ms, double draw_ms);
    void set_draw_calls(int count) { stats_.draw_calls = count; }
    void set_objects(size_t count) { stats_.objects = count; }

    const FrameStats& stats() const { return stats_; }
    // "60 fps  16.7 ms (game 2.1, draw 3.4)\ndraw calls 12  objects 340"
    std::string text() const;

private:
    double window_;
    bool visible_ = false;
    FrameStats stats_;
    int frames_ = 0;
    double sum_frame_ = 0, sum_game_ = 0, sum_draw_ = 0;
};

}  // namespace zelk::platform
