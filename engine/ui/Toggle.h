#pragma once
// An on/off widget: a click flips isOn and tells the value-changed listeners the new value.
#include <functional>

#include "engine/core/Component.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/Listeners.h"

namespace engine {

class Toggle : public Behaviour {
public:
    ZELK_COMPONENT(Toggle)

    bool isOn = false;
    bool interactable = true;

    ListenerId add_listener(std::function<void(bool)> on_value_changed) {
        return changed_.add(std::move(on_value_changed));
    }
    void remove_listener(ListenerId id) { changed_.remove(id); }
    void remove_all_listeners() { changed_.clear(); }
    size_t listener_count() const { return changed_.size(); }

    // Tells the listeners only when the value changes.
    void set_is_on(bool on);
    void set_is_on_without_notify(bool on) { isOn = on; }

    // Its own flag and every fade group above it.
    bool is_interactable() const;
    void click() { set_is_on(!isOn); }

protected:
    void on_enable() override;
    void on_disable() override;

private:
    Listeners<bool> changed_;
};

}  // namespace engine
