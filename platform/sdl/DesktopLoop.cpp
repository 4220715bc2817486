/*
 * Runs the game in real time: each frame pumps events, steps the world, draws, saves a screenshot
 * if one was asked for, swaps, and feeds the overlay. run() measures how long each frame took and
 * hands that to the next one as its time step. The window is reached only through the four
 * functions of LoopWindow, and key presses come back through the handler the constructor installs.
 */
#include "platform/sdl/DesktopLoop.h"

#include <chrono>
#include <string>

#include "engine/Engine.h"
#include "engine/services/App.h"
#include "engine/services/Log.h"

namespace zelk::platform {

namespace {
using Clock = std::chrono::steady_clock;
double ms_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}
}  // namespace

// The functions hold a plain pointer, so the window must outlive them.
LoopWindow LoopWindow::of(Window& window) {
    Window* w = &window;
    return {[w](engine::World& world) { w->pump(world); }, [w] { return w->drawable_size(); }, [w] { w->swap(); },
            [w](std::function<void(Key)> handler) { w->on_key(std::move(handler)); }};
}

std::filesystem::path screenshot_path(const std::filesystem::path& dir, std::time_t when) {
    std::tm utc{};
    gmtime_r(&when, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    const std::string base = std::string("screenshot-") + stamp;
    std::filesystem::path file = dir / (base + ".png");
    std::error_code ec;
    // A failed check counts as "does not exist" and ends the search, so an unreadable directory
    // cannot loop forever.
    for (int n = 2; std::filesystem::exists(file, ec); ++n) file = dir / (base + "-" + std::to_string(n) + ".png");
    return file;
}

DesktopLoop::DesktopLoop(engine::Engine& engine, Window& window) : DesktopLoop(engine, LoopWindow::of(window)) {}

DesktopLoop::DesktopLoop(engine::Engine& engine, LoopWindow window) : engine_(&engine), window_(std::move(window)) {
    // The handler captures this, so the loop must stay at its address while the window can still
    // call it. A screenshot is only noted here, because it needs a drawn frame.
    window_.on_key([this](Key key) {
        if (key == Key::ToggleOverlay) overlay_.toggle();
        if (key == Key::Screenshot) screenshot_asked_ = true;
        if (key == Key::Reload && key_) key_(key);
    });
}

void DesktopLoop::frame(double real_seconds) {
    engine::World& world = engine_->world();
    const auto start = Clock::now();
    window_.pump(world);
    if (world.fixed_frame_time())
        world.step();
    else
        world.step(real_seconds);
    const auto stepped = Clock::now();
    // Read after the pump and used for both the draw and the screenshot, so the saved size matches
    // what was drawn.
    const PixelSize size = window_.drawable_size();
    if (draw_) draw_(size.width, size.height);
    const auto drawn = Clock::now();
    if (screenshot_asked_) {
        // Cleared before trying, so one request makes one attempt even if it fails.
        screenshot_asked_ = false;
        std::string error;
        if (!screenshot_) {
            engine::Log::warning("screenshot: this build cannot save one");
        } else if (!engine::App::ensure_data_directory(&error)) {
            engine::Log::error("screenshot: ", error);
        } else {
            const auto file = screenshot_path(engine::App::data_directory(), std::time(nullptr));
            if (screenshot_(file, size.width, size.height))
                engine::Log::info("screenshot saved to ", file.string());
            else
                engine::Log::error("screenshot ", file.string(), " could not be written");
        }
    }
    window_.swap();
    overlay_.set_objects(world.object_count());
    // The whole frame is only known once the next one begins; the last one's is used.
    overlay_.add_frame(last_frame_ms_, ms_between(start, stepped), ms_between(stepped, drawn));
}

// Both stop conditions are tested between frames: a quit lets the current frame finish, the time
// limit can be overrun by part of a frame, and a limit of 0 draws nothing.
void DesktopLoop::run() {
    auto last = Clock::now();
    double dt = 1.0 / 60;
    double elapsed = 0;
    while (!engine::App::quit_requested() && !(max_seconds_ && elapsed >= *max_seconds_)) {
        frame(dt);
        const auto now = Clock::now();
        dt = std::chrono::duration<double>(now - last).count();
        last = now;
        elapsed += dt;
        // Reported to the overlay by the next frame(); the first frame reports 0.
        last_frame_ms_ = dt * 1000;
    }
}

}  // namespace zelk::platform
