#pragma once
// The desktop frame loop: events, the world's step with the measured frame time, drawing, swap.
//
//   DesktopLoop loop(engine, *window);
//   loop.set_draw([&](int w, int h) { renderer.render(engine.world(), w, h); });
//   loop.set_screenshot([&](const std::filesystem::path& file, int w, int h) { return save_png(file, w, h); });
//   loop.run();
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>

#include "platform/sdl/Overlay.h"
#include "platform/sdl/Window.h"

namespace engine {
class Engine;
}

namespace zelk::platform {

// What the loop needs of a window; a real Window gives it, tests give stand-ins.
struct LoopWindow {
    std::function<void(engine::World&)> pump;
    std::function<PixelSize()> drawable_size;
    std::function<void()> swap;
    std::function<void(std::function<void(Key)>)> on_key;

    static LoopWindow of(Window& window);
};

// "<dir>/screenshot-YYYYMMDD-HHMMSS.png" in UTC, with "-2", "-3"... when that file exists.
std::filesystem::path screenshot_path(const std::filesystem::path& dir, std::time_t when);

class DesktopLoop {
public:
    DesktopLoop(engine::Engine& engine, Window& window);
    DesktopLoop(engine::Engine& engine, LoopWindow window);

    // Draws the frame at the drawable size in pixels. The overlay's figures are in overlay().
    void set_draw(std::function<void(int width, int height)> draw) { draw_ = std::move(draw); }
    // F12: called after the next draw, before the swap, so the frame is still in the back buffer.
    // Returns false when it could not be written; the file lands in App::data_directory().
    void set_screenshot(std::function<bool(const std::filesystem::path& file, int width, int height)> save) {
        screenshot_ = std::move(save);
    }
    // Keys the loop does not handle itself (F5), called between frames.
    void set_key(std::function<void(Key)> handler) { key_ = std::move(handler); }
    // Stops after this much real time as well (the --max-seconds option).
    void set_max_seconds(std::optional<double> seconds) { max_seconds_ = seconds; }

    Overlay& overlay() { return overlay_; }

    // Frames until App::quit_requested() (or the time limit). The first frame counts as 1/60 s; a
    // world with a fixed frame time keeps it.
    void run();
    // One frame of `real_seconds`.
    void frame(double real_seconds);

private:
    engine::Engine* engine_;
    LoopWindow window_;
    std::function<void(int, int)> draw_;
    std::function<void(Key)> key_;
    std::function<bool(const std::filesystem::path&, int, int)> screenshot_;
    std::optional<double> max_seconds_;
    Overlay overlay_;
    bool screenshot_asked_ = false;
    double last_frame_ms_ = 0;
};

}  // namespace zelk::platform
