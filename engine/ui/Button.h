#pragma once
// A pressable widget: clicked when a press goes down and up on it (see Interface.h).
#include <functional>

#include "engine/core/Component.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/Listeners.h"
#include "engine/ui/UICall.h"

namespace engine {

class Button : public Behaviour {
public:
    ZELK_COMPONENT(Button)

    bool interactable = true;
    std::vector<UICall> onClick;  // made after the code listeners, in list order

    ListenerId add_listener(std::function<void()> on_click) { return clicked_.add(std::move(on_click)); }
    void remove_listener(ListenerId id) { clicked_.remove(id); }
    void remove_all_listeners() { clicked_.clear(); }
    size_t listener_count() const { return clicked_.size(); }

    // Its own flag and every fade group above it.
    bool is_interactable() const;
    // Calls the click listeners in the order they were added.
    void click();

protected:
    void on_enable() override;
    void on_disable() override;

private:
    Listeners<> clicked_;
};

}  // namespace engine
