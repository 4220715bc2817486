/*
 * Shows the pressed look and makes the calls of a click. The two run apart: Interface pairs a
 * press with its release and calls click(), while update() polls the pointer to decide the look.
 * Enabling registers the button as a press target; disabling withdraws it and puts the look back.
 */
#include "engine/ui/Button.h"

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Interface.h"

namespace engine {

void Button::reflect(Fields<Button>& f) {
    f.field("interactable", &Button::interactable)
        .field("onClick", &Button::onClick)
        .field("pressedScale", &Button::pressedScale)
        .field("pressedTint", &Button::pressedTint)
        .state("pressed", &Button::pressed_);
    f.check([](const Button& b, std::vector<CheckProblem>& problems) { check_calls(b.onClick, "onClick", problems); });
}

Listeners<Button&>& Button::any_clicked() {
    // Built on first use, so listeners can be added even during static initialisation.
    static Listeners<Button&> listeners;
    return listeners;
}

void Button::click() {
    any_clicked().invoke(*this, "click", *this);
    clicked_.invoke(*this, "click");
    // A call may destroy this button's object; the list is copied first.
    const std::vector<UICall> calls = onClick;
    for (const UICall& call : calls) call.invoke(*this);
}
ZELK_REGISTER(Button)

bool Button::is_interactable() const { return interactable && FadeGroup::interactable_at(object()); }

void Button::on_enable() { Interface::of(world()).add_target(*this); }
void Button::on_disable() {
    Interface::of(world()).remove_target(*this);
    press_began_here_ = false;
    // Restores scale and colour now, so a button disabled in mid-press does not stay shrunken.
    show_pressed(false);
}

// press_began_here_ is set only in the frame the pointer goes down. Sliding off and back shows the
// button pressed again, while a press begun elsewhere and dragged onto it does not. Losing
// interactability clears the flag for the rest of that press.
bool Button::held_on_this() {
    if (!Input::pointer_held() || !Input::press_taken_by_interface() || !is_interactable()) {
        press_began_here_ = false;
        return false;
    }
    Interface& ui = Interface::of(world());
    Behaviour* target = ui.target_at(Input::pointer_position());
    const bool over = target && Interface::selectable_of(*target) == this;
    if (Input::pointer_went_down()) press_began_here_ = over;
    return press_began_here_ && over;
}

void Button::update() {
    // Only a press taken by the interface can be on a button; the play area's presses cost nothing.
    if (!pressed_ && !press_began_here_ && !(Input::pointer_went_down() && Input::press_taken_by_interface())) return;
    show_pressed(held_on_this());
}

void Button::show_pressed(bool pressed) {
    // Without this, a second pressed frame would save the shrunken scale as the released one: 1
    // becomes 0.92, then 0.8464.
    if (pressed == pressed_) return;
    pressed_ = pressed;
    Image* image = object().get_component<Image>();
    if (pressed) {
        released_scale_ = transform().local_scale();
        transform().set_local_scale(released_scale_ * pressedScale);
        if (image) {
            released_color_ = image->color;
            image->color = {released_color_.r * pressedTint.r, released_color_.g * pressedTint.g,
                            released_color_.b * pressedTint.b, released_color_.a * pressedTint.a};
        }
    } else {
        // Puts back the saved values, so a scale or colour set by other code during the press is
        // overwritten.
        transform().set_local_scale(released_scale_);
        if (image) image->color = released_color_;
    }
}

}  // namespace engine
