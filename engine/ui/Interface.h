#pragma once
// The interface of one world (a world extension): its live canvases and press targets, and press
// routing. A press first goes to the top-most target under it: canvases by sortOrder, highest first,
// then within one the later object in hierarchy order (drawn on top). Targets are Buttons, Toggles
// and Images with raycastTarget, on active objects, enabled, with a UIRect, under an active canvas,
// and not under a fade group that is transparent (alpha 0) or lets presses through. A press that hits
// a target is the interface's (Input::press_taken_by_interface()), not the play area's. It goes to
// the nearest Button or Toggle at or above the target; that one is clicked when the press also goes
// up over it and it is still interactable. A non-interactable button still blocks.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/math/Vec.h"

namespace engine {

class Canvas;
class World;

class Interface {
public:
    explicit Interface(World& world);
    Interface(const Interface&) = delete;
    Interface& operator=(const Interface&) = delete;

    // Use this rather than world.extension<Interface>(): the input state has to exist first, as
    // World::extension cannot yet make one extension from inside another's constructor.
    static Interface& of(World& world) {
        Input::of(world);
        return world.extension<Interface>();
    }

    // The top-most target under a screen point, or null when a press there goes to the play area.
    Behaviour* target_at(Vec2 screen_point);
    // The Button or Toggle a press on `target` goes to, or null.
    static Behaviour* selectable_of(Behaviour& target);

    // Live lists, kept by the components as they are enabled and disabled.
    void add_canvas(Canvas& canvas);
    void remove_canvas(Canvas& canvas);
    void add_target(Behaviour& target);
    void remove_target(Behaviour& target);
    const std::vector<Ref<Canvas>>& canvases() const { return canvases_; }
    const std::vector<Ref<Behaviour>>& targets() const { return targets_; }

private:
    bool press(Vec2 at);
    void release(Vec2 at);

    std::vector<Ref<Canvas>> canvases_;
    std::vector<Ref<Behaviour>> targets_;
    Ref<Behaviour> pressed_;  // the selectable the current press went down on
};

// Whether `a` comes before `b` in hierarchy order (roots in order, each depth first).
bool hierarchy_before(const SceneObject& a, const SceneObject& b);

}  // namespace engine
