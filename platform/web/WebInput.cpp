/*
 * Turns the page's mouse, touch, key and blur events into input events for the world. The
 * browser's handlers are registered once and share g_pointer, which records who holds the pointer
 * and links weakly to the current source's queue. Positions pass through page_to_screen() before
 * they are queued, and poll() hands the queue over and empties it.
 */
#include "platform/web/WebInput.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include "engine/ui/ScreenArea.h"

namespace zelk::web {

using engine::InputEvent;
using Type = InputEvent::Type;

namespace {

constexpr const char* kCanvas = "#canvas";

// Who holds the pointer: nobody, the mouse, or one finger (by its identifier).
struct Pointer {
    // Weak, so the handlers, which stay registered for good, do not keep a dropped source's queue
    // alive.
    std::weak_ptr<WebInput::Queue> queue;
    enum class Owner { None, Mouse, Finger } owner = Owner::None;
    // Only meaningful while the owner is Finger.
    long finger = 0;
};
Pointer g_pointer;

void push(const InputEvent& e) {
    auto q = g_pointer.queue.lock();
    if (!q) return;
    // Only the last of a run of moves matters to a frame.
    if (e.type == Type::Move && !q->events.empty() && q->events.back().type == Type::Move)
        q->events.back() = e;
    else
        q->events.push_back(e);
}

engine::Vec2 to_screen(double x, double y) {
    double w = 0, h = 0;
    emscripten_get_element_css_size(kCanvas, &w, &h);
    int dw = 0, dh = 0;
    emscripten_get_canvas_element_size(kCanvas, &dw, &dh);
    return page_to_screen(x, y, w, h, dw, dh);
}

// A press counts only if nobody holds the pointer, and a release only if the mouse does, so mouse
// and touch cannot end each other's press. Moves without a button held are passed on too.
EM_BOOL on_mouse(int type, const EmscriptenMouseEvent* e, void*) {
    const engine::Vec2 at = to_screen(e->clientX, e->clientY);
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN && e->button == 0 && g_pointer.owner == Pointer::Owner::None) {
        g_pointer.owner = Pointer::Owner::Mouse;
        push({Type::Press, at});
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP && e->button == 0 && g_pointer.owner == Pointer::Owner::Mouse) {
        // A Release carries no position, so the Move before it tells where the press ended.
        push({Type::Move, at});
        push({Type::Release, {}});
        g_pointer.owner = Pointer::Owner::None;
    } else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE && g_pointer.owner != Pointer::Owner::Finger) {
        push({Type::Move, at});
    }
    return EM_TRUE;
}

EM_BOOL on_touch(int type, const EmscriptenTouchEvent* e, void*) {
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        // The list also holds fingers that did not cause this event; without this check a resting
        // finger would be handled again.
        if (!t.isChanged) continue;
        const engine::Vec2 at = to_screen(t.clientX, t.clientY);
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            // If two fingers land in one event, the first in the list takes the pointer and the
            // other is ignored until it lifts.
            if (g_pointer.owner != Pointer::Owner::None) continue;
            g_pointer.owner = Pointer::Owner::Finger;
            g_pointer.finger = t.identifier;
            push({Type::Press, at});
            continue;
        }
        if (g_pointer.owner != Pointer::Owner::Finger || t.identifier != g_pointer.finger) continue;
        push({Type::Move, at});
        if (type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL) {
            push({Type::Release, {}});
            g_pointer.owner = Pointer::Owner::None;
        }
    }
    return EM_TRUE;  // no page scrolling or zooming under the finger, no emulated mouse events
}

EM_BOOL on_key(int, const EmscriptenKeyboardEvent* e, void*) {
    // Holding the key down gives one Back, not a stream of them.
    if (e->repeat) return EM_FALSE;
    const std::string_view key = e->key;
    if (key == "Escape" || key == "GoBack" || key == "BrowserBack") {
        push({Type::Back, {}});
        return EM_TRUE;
    }
    return EM_FALSE;
}

// A release outside a page that lost focus may never arrive: no press stays stuck.
EM_BOOL on_blur(int, const EmscriptenFocusEvent*, void*) {
    // Sent only when a press is open, so the game never gets a Release for a pointer nobody held.
    if (g_pointer.owner != Pointer::Owner::None) push({Type::Release, {}});
    g_pointer.owner = Pointer::Owner::None;
    return EM_FALSE;
}

bool g_listening = false;

}  // namespace

// Scales CSS pixels to drawable pixels, flips y and subtracts the game area's origin. On a 400x800
// page with an 800x1600 drawable, (100, 200) becomes (200, 1200) if the area starts at (0, 0). An
// unsized page uses scale 1 instead of dividing by zero. Points in the letterbox bars are not
// clamped and may fall outside the area.
engine::Vec2 page_to_screen(double css_x, double css_y, double css_width, double css_height, int drawable_width,
                            int drawable_height) {
    const double sx = css_width > 0 ? drawable_width / css_width : 1;
    const double sy = css_height > 0 ? drawable_height / css_height : 1;
    const engine::ScreenArea a = engine::screen_area(drawable_width, drawable_height);
    const double x = css_x * sx - a.x;
    const double y = drawable_height - css_y * sy - a.y;
    return {static_cast<float>(x), static_cast<float>(y)};
}

void WebInput::poll(std::vector<InputEvent>& events) {
    events.insert(events.end(), queue_->events.begin(), queue_->events.end());
    queue_->events.clear();
}

void WebInput::install(engine::World& world) {
    auto source = std::make_unique<WebInput>();
    // The queue must be taken before the source is moved into the world. The owner is reset
    // because a press still held belongs to the old queue, and its release must not reach the new
    // one.
    g_pointer.queue = source->queue_;
    g_pointer.owner = Pointer::Owner::None;
    engine::Input::set_source(world, std::move(source));
    // The handlers find the queue through g_pointer, so a later install only needs to redirect
    // that.
    if (g_listening) return;
    g_listening = true;
    emscripten_set_mousedown_callback(kCanvas, nullptr, EM_TRUE, on_mouse);
    // Up and move on the whole page, so a drag that leaves the canvas still ends.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, on_mouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, on_mouse);
    // The canvas is enough here: a touch keeps reporting to the element it began on, even after
    // the finger leaves it.
    emscripten_set_touchstart_callback(kCanvas, nullptr, EM_TRUE, on_touch);
    emscripten_set_touchmove_callback(kCanvas, nullptr, EM_TRUE, on_touch);
    emscripten_set_touchend_callback(kCanvas, nullptr, EM_TRUE, on_touch);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_TRUE, on_touch);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, on_key);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, on_blur);
}

}  // namespace zelk::web

// The page's back handler (the browser's back button) calls this.
extern "C" EMSCRIPTEN_KEEPALIVE void zelk_web_back() { zelk::web::push({engine::InputEvent::Type::Back, {}}); }
