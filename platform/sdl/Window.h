#pragma once
// The desktop window: a portrait, resizable, high-DPI window with an OpenGL 3.3 core context.
// SDL stays behind the pimpl; the app includes only this header.
//
//   std::string error;
//   auto window = Window::open({}, &error);
//   if (!window) { fprintf(stderr, "zelk: %s\n", error.c_str()); return 1; }
//   window->on_key([&](Key k) { ... });
//   while (!App::quit_requested()) { window->pump(world); world.step(dt); draw(window->drawable_size()); window->swap(); }
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {
class World;
}

namespace zelk::platform {

// Keys the app handles itself rather than the game's input.
enum class Key { Screenshot /* F12 */, ToggleOverlay /* F3 */, Reload /* F5 */ };

struct WindowOptions {
    std::string title = "Zelk";
    // Wanted drawable size in pixels; shrunk, keeping the aspect, to fit the display.
    int width = 1080;
    int height = 2400;
    float max_display_fraction = 0.9f;  // of the usable display height (and width)
    bool vsync = true;
};

struct PixelSize {
    int width = 0, height = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// The window size, in window points, for a wanted size on a display with the given usable area:
// the wanted size, scaled down (never up) so it takes at most `fraction` of either dimension.
PixelSize fit_to_display(PixelSize wanted, PixelSize usable, float fraction);

class Window {
public:
    // Null with `error` set when there is no display or no OpenGL 3.3 core context.
    static std::unique_ptr<Window> open(const WindowOptions& options, std::string* error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The size to render at, in pixels (larger than the window's points on high-DPI displays).
    PixelSize drawable_size() const;
    PixelSize window_size() const;  // in points
    bool vsync() const;
    void swap();
    void set_title(std::string_view title);

    // Handles this frame's SDL events: pointer, secondary and back go to the world's input (through
    // an SdlInputSource installed at the first pump; once the world's source is replaced, by a
    // script player say, they are dropped), a resize sets engine::Screen to the game's area of the
    // drawable (letterboxed when landscape), closing asks App::quit(), F12 / F3 go to the key handler.
    void pump(engine::World& world);
    void on_key(std::function<void(Key)> handler);

    // Minimised or hidden: the loop need not draw.
    bool minimized() const;

private:
    struct Impl;
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace zelk::platform
