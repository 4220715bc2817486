#include "engine/ui/Button.h"

#include "engine/core/World.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Interface.h"

namespace engine {

void Button::reflect(Fields<Button>& f) {
    f.field("interactable", &Button::interactable).field("onClick", &Button::onClick);
    f.check([](const Button& b, std::vector<CheckProblem>& problems) { check_calls(b.onClick, "onClick", problems); });
}

void Button::click() {
    clicked_.invoke(*this, "click");
    // A call may destroy this button's object; the list is copied first.
    const std::vector<UICall> calls = onClick;
    for (const UICall& call : calls) call.invoke(*this);
}
ZELK_REGISTER(Button)

bool Button::is_interactable() const { return interactable && FadeGroup::interactable_at(object()); }

void Button::on_enable() { Interface::of(world()).add_target(*this); }
void Button::on_disable() { Interface::of(world()).remove_target(*this); }

}  // namespace engine
