#pragma once
// Turning SDL events into the game's input, apart from any window so tests can feed events.
// Includes SDL: for the platform's .cpp files and tests only.
#include <functional>
#include <optional>
#include <vector>

#include "engine/input/Input.h"
#include "platform/sdl/Sdl.h"
#include "platform/sdl/Window.h"

namespace zelk::platform {

// The window in points (what mouse events use) and its drawable in pixels.
struct Viewport {
    int window_width = 1, window_height = 1;
    int drawable_width = 1, drawable_height = 1;
};

// Window points (origin top left) to the game's screen pixels (origin bottom left), at the point's
// centre: drawable pixels less the letterbox (engine/ui/ScreenArea.h); points in a bar fall outside.
engine::Vec2 window_to_screen(float x, float y, const Viewport& v);

// The left button or one finger is the primary pointer, whichever went down first; further fingers
// and the other device are ignored until it goes up. The right button is the secondary, Escape
// (or a device's back key) is back. Mouse events SDL makes from touches, and touches it makes from
// the mouse, are dropped so nothing counts twice.
class EventTranslator {
public:
    // Appends what `e` means for the game's input; returns a key the app handles itself.
    std::optional<Key> translate(const SDL_Event& e, const Viewport& v, std::vector<engine::InputEvent>& out);

private:
    enum class Owner { None, Mouse, Finger };
    void release_all(std::vector<engine::InputEvent>& out);
    Owner owner_ = Owner::None;
    SDL_TouchID touch_ = 0;
    SDL_FingerID finger_ = 0;
    bool secondary_down_ = false;
};

// Everything a window does with its events, except owning the window: the window supplies its
// sizes through `measure`, which is asked again after every resize.
class EventRouter {
public:
    std::function<Viewport()> measure;
    std::function<void(Key)> on_key;

    void refresh_viewport();  // measures, then sets engine::Screen to the letterboxed drawable
    const Viewport& viewport() const { return viewport_; }

    void handle(const SDL_Event& e, std::vector<engine::InputEvent>& out);
    // Handles every event waiting in SDL's queue.
    void drain(std::vector<engine::InputEvent>& out);

private:
    Viewport viewport_;
    EventTranslator translator_;
};

}  // namespace zelk::platform
