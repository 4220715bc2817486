/*
 * Opens the SDL window with its OpenGL context and carries its events to the world. open() builds
 * everything inside an Impl, so an early return undoes whatever was already created, and a Window
 * exists only once the window and its context work. The size getters read the event router's
 * viewport, which is measured through a callback into the same Impl. Each frame pump() drains
 * SDL's events through the router into a scratch list and pushes them over an InputLink into the
 * queue that the world's input source polls.
 */
#include "platform/sdl/Window.h"

#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/services/Log.h"
#include "platform/sdl/Events.h"
#include "platform/sdl/SdlInputSource.h"

namespace zelk::platform {

// One factor scales both sides, so the aspect survives up to rounding. For 1080x2400 on a usable
// 1920x1040 with fraction 0.9 the limits are 1728 and 936, the factors 1.6 and 0.39, and the
// result 421x936. The 1.0 in the minimum keeps a small window from growing, and the floor of 1
// keeps a very thin one from rounding to nothing.
PixelSize fit_to_display(PixelSize wanted, PixelSize usable, float fraction) {
    if (wanted.width <= 0 || wanted.height <= 0) return wanted;
    if (usable.width <= 0 || usable.height <= 0) return wanted;  // unknown display: as asked
    const double limit_w = static_cast<double>(usable.width) * fraction;
    const double limit_h = static_cast<double>(usable.height) * fraction;
    const double scale = std::min({1.0, limit_w / wanted.width, limit_h / wanted.height});
    return {std::max(1, static_cast<int>(std::lround(wanted.width * scale))),
            std::max(1, static_cast<int>(std::lround(wanted.height * scale)))};
}

// Owns the SDL objects. It stays at one heap address for the window's whole life, which the
// router's measure callback depends on.
struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool vsync = false;
    EventRouter router;
    engine::World* world = nullptr;  // whose input the link feeds
    InputLink link;
    std::vector<engine::InputEvent> scratch;

    // Runs after a partly failed open() too, hence the null checks. The context goes before the
    // window it was made for, and the video subsystem last, matching the one successful init in
    // open().
    ~Impl() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // Points and pixels are asked for separately because they differ on high-DPI displays. Each
    // side is at least 1, so code that divides by a size never meets zero.
    Viewport measure() const {
        Viewport v;
        SDL_GetWindowSize(window, &v.window_width, &v.window_height);
        SDL_GL_GetDrawableSize(window, &v.drawable_width, &v.drawable_height);
        v.window_width = std::max(1, v.window_width);
        v.window_height = std::max(1, v.window_height);
        v.drawable_width = std::max(1, v.drawable_width);
        v.drawable_height = std::max(1, v.drawable_height);
        return v;
    }
};

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Window::~Window() = default;

std::unique_ptr<Window> Window::open(const WindowOptions& options, std::string* error) {
    auto fail = [error](std::string why) {
        if (error) *error = std::move(why);
        return nullptr;
    };
    // A click that focuses the window is also a press, as a tap would be.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return fail(std::string("no display: ") + SDL_GetError());
    auto impl = std::make_unique<Impl>();  // from here on, its destructor undoes the init
    // SDL falls back to drawing nowhere when there is no display; that is only wanted when asked for.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked))
        return fail("no display: only SDL's " + driver + " video driver is available (set SDL_VIDEODRIVER=" +
                    driver + " to draw off screen)");

    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    SDL_Rect usable{0, 0, 0, 0};
    // A failed query leaves a zero area, which fit_to_display() takes as an unknown display and
    // answers with the size as asked.
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 0, 0};
    const PixelSize size = fit_to_display({options.width, options.height}, {usable.w, usable.h},
                                          options.max_display_fraction);
    const int centred = static_cast<int>(SDL_WINDOWPOS_CENTERED_MASK);
    impl->window = SDL_CreateWindow(options.title.c_str(), centred, centred, size.width, size.height,
                                    SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!impl->window) return fail(std::string("cannot open a window: ") + SDL_GetError());
    impl->context = SDL_GL_CreateContext(impl->window);
    if (!impl->context) return fail(std::string("no OpenGL 3.3 core context: ") + SDL_GetError());
    if (SDL_GL_MakeCurrent(impl->window, impl->context) != 0)
        return fail(std::string("cannot use the OpenGL context: ") + SDL_GetError());
    // A missing vsync is logged but does not fail open(); the plain interval is tried only if the
    // adaptive one is refused.
    if (options.vsync) {
        // Adaptive first (late frames tear rather than wait a whole period), then plain.
        impl->vsync = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
        if (!impl->vsync) engine::Log::info("window: no vsync (", SDL_GetError(), ")");
    } else {
        SDL_GL_SetSwapInterval(0);
    }

    Impl* raw = impl.get();
    // The raw pointer stays good after the unique_ptr moves into the Window, since only the
    // ownership moves. The callback lives inside the Impl it points to, so it cannot outlast it.
    impl->router.measure = [raw] { return raw->measure(); };
    impl->router.refresh_viewport();
    const Viewport& v = impl->router.viewport();
    engine::Log::info("window (", driver, ") ", v.window_width, "x", v.window_height, " points, drawing ", v.drawable_width, "x",
                      v.drawable_height, " pixels", impl->vsync ? ", vsync" : "");
    return std::unique_ptr<Window>(new Window(std::move(impl)));
}

// Answers from the router's last measurement, without asking SDL again.
PixelSize Window::drawable_size() const {
    const Viewport& v = impl_->router.viewport();
    return {v.drawable_width, v.drawable_height};
}

PixelSize Window::window_size() const {
    const Viewport& v = impl_->router.viewport();
    return {v.window_width, v.window_height};
}

bool Window::vsync() const { return impl_->vsync; }

void Window::swap() { SDL_GL_SwapWindow(impl_->window); }

// SDL needs a terminated string, which a string_view does not promise, hence the copy.
void Window::set_title(std::string_view title) { SDL_SetWindowTitle(impl_->window, std::string(title).c_str()); }

void Window::on_key(std::function<void(Key)> handler) { impl_->router.on_key = std::move(handler); }

bool Window::minimized() const {
    return (SDL_GetWindowFlags(impl_->window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
}

void Window::pump(engine::World& world) {
    // The source is looked at only when the world differs from the one pumped last. A source
    // replaced later is therefore not installed again; the link has expired by then and its pushes
    // do nothing.
    if (impl_->world != &world) {
        impl_->world = &world;
        // A scripted run keeps its script as the world's input; the window's events still drain.
        if (!world.extension<engine::InputState>().source()) impl_->link = SdlInputSource::install(world);
    }
    // Emptied first so that last frame's events cannot go out twice; the vector keeps its capacity
    // between frames.
    impl_->scratch.clear();
    impl_->router.drain(impl_->scratch);
    // push() folds runs of moves, so Move, Move, Press enters the queue as Move, Press.
    for (const auto& e : impl_->scratch) impl_->link.push(e);
}

}  // namespace zelk::platform
