#pragma once
// Components live on scene objects. Behaviours add an enabled flag, the per-frame hooks and routines.
//
// Hook order (all optional):
//   awake()        once, when the object is first active in the hierarchy, enabled or not
//   on_enable()    each time the behaviour becomes enabled and active
//   start()        once, at the beginning of the first update phase after it became enabled and active
//   update()       every frame while enabled and active
//   late_update()  every frame, after all updates and routines
//   on_disable()   each time it stops being enabled and active, and before destruction
//   on_destroy()   once, when destroyed (only if awake() ran)
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class SceneObject;
class Transform;
class World;
class Behaviour;
struct RecordInfo;
namespace detail {
void stop_routines_of(Behaviour& owner);
}

class Component : public Object {
public:
    SceneObject& object() const { return *object_; }
    Transform& transform() const;
    World& world() const;

    // The type's name for reports; defaults to the C++ class name without namespaces.
    virtual std::string type_name() const;
    // "object name (TypeName)".
    std::string to_string() const;
    // The reflected field list of the most derived reflected type (null when not reflected).
    virtual const RecordInfo* reflected() const { return nullptr; }

    bool is_awake() const { return awoken_; }
    bool is_behaviour() const { return is_behaviour_; }

protected:
    Component() = default;
    virtual void awake() {}
    virtual void on_destroy() {}

private:
    friend class World;
    friend class SceneObject;
    friend class Behaviour;
    SceneObject* object_ = nullptr;
    bool awoken_ = false;
    bool pending_wake_ = false;  // added inside a construction batch
    bool is_behaviour_ = false;
    bool destroyed_ = false;     // destruction has taken effect (hooks ran)
};

class Behaviour : public Component {
public:
    Behaviour() { mark_behaviour(); }

    bool enabled() const { return enabled_; }
    void set_enabled(bool enabled);
    bool is_active_and_enabled() const;

    // Runs the routine at once up to its first wait. On an inactive owner it does nothing and warns.
    RoutineHandle start_routine(Routine routine);
    void stop_routine(RoutineHandle routine);
    void stop_all_routines();
    size_t routine_count() const { return routines_.size(); }

protected:
    virtual void on_enable() {}
    virtual void start() {}
    // The defaults mark the behaviour as having none, and the frame loop stops visiting it.
    virtual void update() { no_update_ = true; }
    virtual void late_update() { no_late_update_ = true; }
    virtual void on_disable() {}

private:
    friend class World;
    friend struct RoutineTable;
    friend void detail::stop_routines_of(Behaviour& owner);
    void mark_behaviour();
    bool enabled_ = true;
    bool started_ = false;
    bool start_queued_ = false;
    bool no_update_ = false;       // found to have no update() of its own
    bool no_late_update_ = false;  // the same for late_update()
    std::vector<uint32_t> routines_;  // routines this behaviour owns
};

}  // namespace engine
