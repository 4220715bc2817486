#pragma once
// A pressable widget: clicked when a press goes down and up on it (see Interface.h). While a press
// that went down on it is held over it, it shows pressed: scaled by `pressedScale` and its image
// tinted by `pressedTint`, both put back as they were when the press ends.
#include <functional>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vec.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/Listeners.h"
#include "engine/ui/UICall.h"

namespace engine {

class Button : public Behaviour {
public:
    ZELK_COMPONENT(Button)

    bool interactable = true;
    std::vector<UICall> onClick;  // made after the code listeners, in list order
    float pressedScale = 0.92f;   // 1: no change of size while pressed
    Color pressedTint{0.82f, 0.82f, 0.82f, 1};  // multiplies the image's colour while pressed

    ListenerId add_listener(std::function<void()> on_click) { return clicked_.add(std::move(on_click)); }
    void remove_listener(ListenerId id) { clicked_.remove(id); }
    void remove_all_listeners() { clicked_.clear(); }
    size_t listener_count() const { return clicked_.size(); }

    // Told of every button's click before its own listeners (a click sound, say).
    static ListenerId add_any_click_listener(std::function<void(Button&)> on_click) {
        return any_clicked().add(std::move(on_click));
    }
    static void remove_any_click_listener(ListenerId id) { any_clicked().remove(id); }

    // Its own flag and every fade group above it.
    bool is_interactable() const;
    // Calls the click listeners in the order they were added.
    void click();
    bool pressed() const { return pressed_; }

protected:
    void on_enable() override;
    void on_disable() override;
    void update() override;

private:
    static Listeners<Button&>& any_clicked();
    // Whether the current press went down on this button and is held over it.
    bool held_on_this();
    void show_pressed(bool pressed);

    Listeners<> clicked_;
    bool pressed_ = false;
    bool press_began_here_ = false;
    Vec3 released_scale_{1, 1, 1};
    Color released_color_ = Color::white();
};

}  // namespace engine
