/*
 * Finds the widget under a screen point and turns a press and its release into a click. Widgets
 * and canvases add themselves while enabled. The input state calls press(), which remembers the
 * selectable in pressed_, and later release(), which clicks it if the pointer is still on it. Both
 * go through target_at() for the topmost widget and selectable_of() for the Button or Toggle it
 * belongs to.
 */
#include "engine/ui/Interface.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIRect.h"

namespace engine {

namespace {

template <class T>
void add_unique(std::vector<Ref<T>>& list, T& item) {
    // Dead references are dropped on each add and remove, which keeps the lists from growing with
    // destroyed widgets.
    std::erase_if(list, [](const Ref<T>& r) { return !r; });
    if (std::find(list.begin(), list.end(), Ref<T>(item)) == list.end()) list.push_back(Ref<T>(item));
}

template <class T>
void remove_item(std::vector<Ref<T>>& list, T& item) {
    std::erase_if(list, [&](const Ref<T>& r) { return !r || r.get() == &item; });
}

// Sibling indices from the root down.
void index_path(const SceneObject& o, std::vector<size_t>& out) {
    out.clear();
    for (const SceneObject* at = &o; at; at = at->parent()) {
        // A root has no parent, so its siblings are the world's roots.
        const auto& siblings = at->parent() ? at->parent()->children() : at->world().roots();
        out.push_back(static_cast<size_t>(std::find(siblings.begin(), siblings.end(), at) - siblings.begin()));
    }
    std::reverse(out.begin(), out.end());
}

bool interactable(const Behaviour& selectable) {
    if (auto* b = dynamic_cast<const Button*>(&selectable)) return b->is_interactable();
    if (auto* t = dynamic_cast<const Toggle*>(&selectable)) return t->is_interactable();
    return false;
}

}  // namespace

// Compares index paths from the root: {0, 2} comes before its child {0, 2, 1}, which comes before
// {0, 3}. An object compared with itself gives false, as sorting requires.
bool hierarchy_before(const SceneObject& a, const SceneObject& b) {
    std::vector<size_t> pa, pb;
    index_path(a, pa);
    index_path(b, pb);
    return std::lexicographical_compare(pa.begin(), pa.end(), pb.begin(), pb.end());
}

Interface::Interface(World& world) {
    // Not removed on destruction: the input state may already be gone, and no frame runs after.
    Input::of(world).add_press_handler([this](Vec2 at) { return press(at); }, [this](Vec2 at) { release(at); });
}

void Interface::add_canvas(Canvas& canvas) { add_unique(canvases_, canvas); }
void Interface::remove_canvas(Canvas& canvas) { remove_item(canvases_, canvas); }
void Interface::add_target(Behaviour& target) { add_unique(targets_, target); }
void Interface::remove_target(Behaviour& target) { remove_item(targets_, target); }

// Looks at every registered target and keeps the topmost one that can take a press at this point,
// or null. Widgets outside an active canvas, faded to 0 or in a group that lets presses through
// are passed over.
Behaviour* Interface::target_at(Vec2 screen_point) {
    Behaviour* best = nullptr;
    int best_order = 0;
    for (const Ref<Behaviour>& ref : targets_) {
        Behaviour* b = ref.get();
        if (!b || !b->is_active_and_enabled()) continue;
        if (auto* image = dynamic_cast<Image*>(b); image && !image->raycastTarget) continue;
        const SceneObject& o = b->object();
        const UIRect* rect = o.get_component<UIRect>();
        if (!rect) continue;
        const Canvas* canvas = rect->canvas();
        if (!canvas || !canvas->is_active_and_enabled()) continue;
        if (!FadeGroup::blocks_raycasts_at(o) || FadeGroup::alpha_at(o) <= 0) continue;
        if (!rect->contains(screen_point)) continue;
        // Canvas order decides first; within equal orders the widget later in the hierarchy lies
        // above, so a child beats its parent.
        const bool above = !best || canvas->sortOrder > best_order ||
                           (canvas->sortOrder == best_order && hierarchy_before(best->object(), o));
        if (above) best = b, best_order = canvas->sortOrder;
    }
    return best;
}

// Climbs from the target, its own object included, to the nearest enabled Button or Toggle, so a
// press on a picture inside a button finds the button. One that is not interactable is still
// returned, which keeps the press from passing to a selectable further up.
Behaviour* Interface::selectable_of(Behaviour& target) {
    for (const SceneObject* o = &target.object(); o; o = o->parent()) {
        for (const auto& c : o->components()) {
            auto* b = dynamic_cast<Behaviour*>(c.get());
            if (b && (dynamic_cast<Button*>(b) || dynamic_cast<Toggle*>(b)) && b->is_active_and_enabled()) return b;
        }
        // Tested after the components, so a Button on the canvas object itself is still found.
        if (o->get_component<Canvas>()) break;  // presses do not leave their canvas
    }
    return nullptr;
}

bool Interface::press(Vec2 at) {
    // Cleared first, so a press that hits nothing cannot leave an earlier selectable waiting for a
    // release.
    pressed_.reset();
    Behaviour* target = target_at(at);
    if (!target) return false;
    Behaviour* selectable = selectable_of(*target);
    if (selectable && interactable(*selectable)) pressed_ = selectable;
    // True for any target hit, even a plain image or a locked button: the interface takes the
    // press though nothing will be clicked.
    return true;
}

void Interface::release(Vec2 at) {
    Behaviour* selectable = pressed_.get();
    // Cleared before the click, whose calls may destroy the widget or start other work.
    pressed_.reset();
    // Checked again because the widget may have been destroyed, disabled or locked since the
    // press.
    if (!selectable || !selectable->is_active_and_enabled() || !interactable(*selectable)) return;
    Behaviour* target = target_at(at);
    // Compares selectables, not targets, so pressing a button's picture and letting go on another
    // of its images still clicks.
    if (!target || selectable_of(*target) != selectable) return;
    if (auto* button = dynamic_cast<Button*>(selectable))
        button->click();
    else if (auto* toggle = dynamic_cast<Toggle*>(selectable))
        toggle->click();
}

}  // namespace engine
