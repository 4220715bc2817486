/*
 * Passes a toggle's value changes to its listeners, and keeps it among its world's press targets
 * between on_enable and on_disable.
 */
#include "engine/ui/Toggle.h"

#include "engine/core/World.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Interface.h"

namespace engine {

void Toggle::reflect(Fields<Toggle>& f) {
    f.field("isOn", &Toggle::isOn);
    f.field("interactable", &Toggle::interactable);
}
ZELK_REGISTER(Toggle)

void Toggle::set_is_on(bool on) {
    if (on == isOn) return;
    // Stored before the listeners run, so a listener reading isOn sees the new value.
    isOn = on;
    changed_.invoke(*this, "value-changed", on);
}

bool Toggle::is_interactable() const { return interactable && FadeGroup::interactable_at(object()); }

void Toggle::on_enable() { Interface::of(world()).add_target(*this); }
void Toggle::on_disable() { Interface::of(world()).remove_target(*this); }

}  // namespace engine
