/*
 * Turns SDL's event queue into the game's input events and a few keys for the app. EventRouter
 * drains the queue, deals with quitting and resizing itself, and passes the other events on to
 * EventTranslator with the current viewport. The translator remembers which device holds the
 * primary pointer and whether the right button is down, so that presses and releases come out in
 * pairs. Positions are converted to drawable pixels counted from the bottom left, then shifted by
 * the letterbox offset.
 */
#include "platform/sdl/Events.h"

#include "engine/core/Screen.h"
#include "engine/services/App.h"
#include "engine/ui/ScreenArea.h"

namespace zelk::platform {

using engine::InputEvent;
using Type = engine::InputEvent::Type;

namespace {
// Drawable pixels (origin bottom left) to the game's screen inside its letterbox.
engine::Vec2 drawable_to_screen(engine::Vec2 p, const Viewport& v) {
    // The area's x and y are where the game's screen starts in the drawable: if x is 100, drawable
    // pixel 250 becomes 150, and pixel 40 becomes -60, in the bar.
    const engine::ScreenArea a = engine::screen_area(v.drawable_width, v.drawable_height);
    return {p.x - static_cast<float>(a.x), p.y - static_cast<float>(a.y)};
}
// SDL gives fingers as fractions of the window from the top left, hence 1 - y. On an 800 by 600
// drawable, (0.25, 0.25) is (200, 450) before the letterbox shift.
engine::Vec2 finger_to_screen(float x, float y, const Viewport& v) {
    const engine::Vec2 p{x * static_cast<float>(v.drawable_width), (1 - y) * static_cast<float>(v.drawable_height)};
    return drawable_to_screen(p, v);
}
}  // namespace

// The scale covers high-density displays. With a 400 by 300 window and an 800 by 600 drawable,
// point (10, 20) becomes (21, 559) before the letterbox shift. The window's sizes must not be
// zero.
engine::Vec2 window_to_screen(float x, float y, const Viewport& v) {
    const float sx = static_cast<float>(v.drawable_width) / static_cast<float>(v.window_width);
    const float sy = static_cast<float>(v.drawable_height) / static_cast<float>(v.window_height);
    return drawable_to_screen({(x + 0.5f) * sx, static_cast<float>(v.drawable_height) - (y + 0.5f) * sy}, v);
}

// Releases only what is held, and forgets it, so the real button or finger going up later adds no
// second release.
void EventTranslator::release_all(std::vector<InputEvent>& out) {
    if (owner_ != Owner::None) out.push_back({Type::Release, {}});
    if (secondary_down_) out.push_back({Type::SecondaryRelease, {}});
    owner_ = Owner::None;
    secondary_down_ = false;
}

std::optional<Key> EventTranslator::translate(const SDL_Event& e, const Viewport& v, std::vector<InputEvent>& out) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == sdl_ids::touch_mouse) break;
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            if (e.button.button == SDL_BUTTON_LEFT) {
                const auto at = window_to_screen(static_cast<float>(e.button.x), static_cast<float>(e.button.y), v);
                // A press while something else holds the pointer is ignored for good: its own
                // release finds another owner, or none, and adds nothing.
                if (down && owner_ == Owner::None) {
                    owner_ = Owner::Mouse;
                    out.push_back({Type::Press, at});
                } else if (!down && owner_ == Owner::Mouse) {
                    // A Release carries no position, so a Move first brings the pointer to where
                    // the button went up.
                    out.push_back({Type::Move, at});
                    out.push_back({Type::Release, {}});
                    owner_ = Owner::None;
                }
            } else if (e.button.button == SDL_BUTTON_RIGHT && down != secondary_down_) {
                secondary_down_ = down;
                out.push_back({down ? Type::SecondaryPress : Type::SecondaryRelease, {}});
            }
            break;
        }
        case SDL_MOUSEMOTION:
            // Hover moves too (the desktop has a cursor), but not while a finger holds the pointer.
            if (e.motion.which == sdl_ids::touch_mouse || owner_ == Owner::Finger) break;
            out.push_back({Type::Move, window_to_screen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), v)});
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == sdl_ids::mouse_touch) break;
            const auto at = finger_to_screen(e.tfinger.x, e.tfinger.y, v);
            if (e.type == SDL_FINGERDOWN) {
                if (owner_ != Owner::None) break;
                owner_ = Owner::Finger;
                // Later events must match both the device and the finger on it. A second finger
                // that landed meanwhile does not take over when the first lifts, as only a new
                // touch can claim the pointer.
                touch_ = e.tfinger.touchId;
                finger_ = e.tfinger.fingerId;
                out.push_back({Type::Press, at});
                break;
            }
            if (owner_ != Owner::Finger || e.tfinger.touchId != touch_ || e.tfinger.fingerId != finger_) break;
            out.push_back({Type::Move, at});
            if (e.type == SDL_FINGERUP) {
                out.push_back({Type::Release, {}});
                owner_ = Owner::None;
            }
            break;
        }
        case SDL_KEYDOWN:
            // Holding a key down counts once: one Back, one screenshot, one toggle.
            if (e.key.repeat) break;
            switch (e.key.keysym.sym) {
                case SDLK_ESCAPE:
                case SDLK_AC_BACK: out.push_back({Type::Back, {}}); break;
                case SDLK_F12: return Key::Screenshot;
                case SDLK_F3: return Key::ToggleOverlay;
                case SDLK_F5: return Key::Reload;
                default: break;
            }
            break;
        case SDL_WINDOWEVENT:
            // A release outside a window that lost focus may never arrive: no press stays stuck.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) release_all(out);
            break;
        default: break;
    }
    return std::nullopt;
}

// Call this before the first events, since the viewport starts as 1 by 1 and positions are scaled
// by it. Without measure the old sizes stay, but the screen size is still set from them.
void EventRouter::refresh_viewport() {
    if (measure) viewport_ = measure();
    const engine::ScreenArea a = engine::screen_area(viewport_.drawable_width, viewport_.drawable_height);
    engine::Screen::set_size(a.width, a.height);
}

void EventRouter::handle(const SDL_Event& e, std::vector<InputEvent>& out) {
    if (e.type == SDL_QUIT) {
        engine::App::quit();
        return;
    }
    if (e.type == SDL_WINDOWEVENT) {
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) engine::App::quit();
        // Done before translating, so later positions use the new sizes. The event still goes on
        // to the translator, which needs to see lost focus.
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) refresh_viewport();
    }
    // The handler runs at once, while the events in out still wait for the caller.
    if (auto key = translator_.translate(e, viewport_, out); key && on_key) on_key(*key);
}

void EventRouter::drain(std::vector<InputEvent>& out) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e, out);
}

}  // namespace zelk::platform
