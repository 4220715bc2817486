/*
 * Forwards a component's requests through its scene object to the world: enabled changes go to the
 * world itself, new routines to its scheduler.
 */
#include "engine/core/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/core/RoutineScheduler.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace engine {

Transform& Component::transform() const { return object_->transform(); }
World& Component::world() const { return object_->world(); }

std::string Component::type_name() const {
    const char* raw = typeid(*this).name();
    int status = 0;
    // The demangler allocates its result with malloc, so it must go back through free.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(raw, nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : raw;
    // In "engine::Door" the last "::" is at 6, so 8 characters go and "Door" stays.
    if (auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
    return name;
}

std::string Component::to_string() const {
    return (object_ ? object_->name() : std::string("?")) + " (" + type_name() + ")";
}

void Behaviour::mark_behaviour() { static_cast<Component*>(this)->is_behaviour_ = true; }

bool Behaviour::is_active_and_enabled() const {
    return enabled_ && is_awake() && object().active_in_hierarchy();
}

void Behaviour::set_enabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Until awake and active, only the flag changes. The awake test comes first because object()
    // dereferences a pointer that starts null.
    if (!is_awake() || !object().active_in_hierarchy()) return;
    if (enabled)
        world().enable(*this);
    else
        world().disable(*this);
}

// The scheduler takes over the coroutine frame and destroys it at once if the owner is inactive.
RoutineHandle Behaviour::start_routine(Routine routine) { return world().routines().start(*this, routine.release()); }

void Behaviour::stop_routine(RoutineHandle routine) { detail::stop_routine(routine); }

void Behaviour::stop_all_routines() { detail::stop_routines_of(*this); }

}  // namespace engine
