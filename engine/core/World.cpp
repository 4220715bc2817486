/*
 * Owns the scene objects and drives the frame over them. Changes to the tree set order_dirty_, and
 * behaviour_order rebuilds the call lists from the tree before updates. Activation goes through
 * refresh_active to wake and enable, which fill the start queue that run_starts empties. destroy
 * only records a request; process_destructions carries it out late in the frame, so the loops in
 * step can work on raw pointers. Dormant worlds and open batches hold wake-ups back through
 * pending_wake_.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/services/Log.h"

namespace engine {

namespace {
World* g_current = nullptr;
// Delays that sums of frame times miss by less than this count as elapsed (as routine waits do).
constexpr double kTimeSlack = 1e-6;
}  // namespace

World* World::current() { return g_current; }

int World::next_extension_id() {
    static int next = 0;
    return next++;
}

namespace {
int64_t steady_now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

World::World(bool make_current)
    : routines_(std::make_unique<RoutineScheduler>(*this)), is_current_(make_current), created_ns_(steady_now_ns()) {
    if (!make_current) return;
    // Remembered so that worlds can nest; the destructor puts it back unless another world has
    // become current since.
    previous_current_ = g_current;
    g_current = this;
}

World::~World() {
    // Everything goes through the ordinary destruction path so hooks run and routines stop.
    while (!roots_.empty()) destroy_now(*roots_.back());
    routines_.reset();
    extensions_.clear();
    if (is_current_ && g_current == this) g_current = previous_current_;
}

// -- Creation -------------------------------------------------------------------------------------

SceneObject& World::create(std::string name, SceneObject* parent) {
    auto owned = std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name)));
    SceneObject& o = *owned;
    // The object's slot in objects_, kept up to date so that free_object can remove it without a
    // search.
    o.storage_index_ = objects_.size();
    objects_.push_back(std::move(owned));
    if (parent && parent->world_ != this) {
        Log::warning("object ", o.name_, " created under an object of another world; made a root");
        parent = nullptr;
    }
    link(o, parent, SIZE_MAX);
    if (!parent) o.scene_ = active_scene_;
    // A dormant world wakes nothing and a batch puts it off; in both cases pending_wake_ makes
    // refresh_active pass over the object.
    if (dormant_) {
        o.pending_wake_ = true;
    } else if (batch_depth_ > 0) {
        o.pending_wake_ = true;
        batch_objects_.push_back(Ref<SceneObject>(o));
    } else {
        o.active_in_hierarchy_ = o.active_self_ && (!parent || parent->active_in_hierarchy_);
    }
    return o;
}

void World::link(SceneObject& o, SceneObject* parent, size_t index_hint) {
    auto& list = parent ? parent->children_ : roots_;
    if (index_hint >= list.size())
        list.push_back(&o);
    else
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(index_hint), &o);
    o.parent_ = parent;
    order_dirty_ = true;
}

void World::unlink(SceneObject& o) {
    auto& list = o.parent_ ? o.parent_->children_ : roots_;
    // From the back: teardown removes last roots first, and that keeps it linear.
    auto it = std::find(list.rbegin(), list.rend(), &o);
    // A reverse iterator's base lies one element further on: with it at c in [a, b, c],
    // std::next(it).base() points at c.
    if (it != list.rend()) list.erase(std::next(it).base());
    o.parent_ = nullptr;
    order_dirty_ = true;
}

void World::attach_component(SceneObject& o, Component& c) {
    order_dirty_ = true;
    if (dormant_) return;
    if (batch_depth_ > 0) {
        // A component on an object that is itself pending wakes with that object; only one added
        // to an object from before the batch needs its own entry.
        if (!o.pending_wake_) {
            c.pending_wake_ = true;
            batch_components_.push_back(Ref<Component>(c));
        }
        return;
    }
    if (o.active_in_hierarchy_) wake(c);
}

void World::end_batch() {
    if (--batch_depth_ > 0) return;
    // Taken out first, because awake hooks may open a batch of their own and refill the members.
    auto objects = std::move(batch_objects_);
    auto components = std::move(batch_components_);
    batch_objects_.clear();
    batch_components_.clear();
    // Roots of the new trees (no new parent), in creation order; their subtrees wake depth first.
    std::vector<SceneObject*> roots;
    // The parent's flag tells the root of a new tree from its inner objects, so no flag may be
    // cleared until this loop is done.
    for (auto& r : objects)
        if (SceneObject* o = r.get(); o && !o->destroyed_ && !(o->parent_ && o->parent_->pending_wake_))
            roots.push_back(o);
    for (auto& r : objects)
        if (SceneObject* o = r.get()) o->pending_wake_ = false;
    for (SceneObject* o : roots) refresh_active(*o);
    // Still marked pending, these were passed over by activate above, so on_enable does not run
    // twice for them.
    for (auto& r : components) {
        Component* c = r.get();
        if (!c || c->destroyed_) continue;
        c->pending_wake_ = false;
        if (c->object_->active_in_hierarchy_) wake(*c);
    }
}

// Builds a tree out of sight: children are linked to their parents, but a root is not yet in
// roots_, so neither find nor behaviour_order meets it before activate_staged.
SceneObject& World::create_staged(std::string name, SceneObject* parent, int scene) {
    auto owned = std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name)));
    SceneObject& o = *owned;
    o.storage_index_ = objects_.size();
    objects_.push_back(std::move(owned));
    o.pending_wake_ = true;
    if (parent) {
        link(o, parent, SIZE_MAX);
    } else {
        o.scene_ = scene;  // linked in by activate_staged
    }
    return o;
}

void World::activate_staged(const std::vector<SceneObject*>& roots) {
    // The roots are all linked, and the flags below all cleared, before the first hook runs, so an
    // awake() in the first tree can find objects in the last.
    for (SceneObject* r : roots) link(*r, nullptr, SIZE_MAX);
    for (SceneObject* r : roots) {
        std::vector<SceneObject*> stack{r};
        while (!stack.empty()) {
            SceneObject* o = stack.back();
            stack.pop_back();
            o->pending_wake_ = false;
            stack.insert(stack.end(), o->children_.begin(), o->children_.end());
        }
    }
    if (dormant_) return;
    for (SceneObject* r : roots) refresh_active(*r);
}

// -- Activation -----------------------------------------------------------------------------------

void World::refresh_active(SceneObject& o) {
    if (dormant_ || o.pending_wake_ || o.destroyed_) return;
    // An object is active when its own flag and those of its ancestors are set. The parent's
    // cached result stands for the whole chain, so parents must be settled before children.
    bool should = o.active_self_ && (!o.parent_ || o.parent_->active_in_hierarchy_);
    if (should == o.active_in_hierarchy_) return;
    if (should)
        activate(o);
    else
        deactivate(o);
}

void World::activate(SceneObject& o) {
    // Set before the hooks so they see the object as active; a hook may clear it again, which ends
    // the waking here.
    o.active_in_hierarchy_ = true;
    // Index loops: hooks may add components or children.
    for (size_t i = 0; i < o.components_.size() && o.active_in_hierarchy_; ++i) {
        Component& c = *o.components_[i];
        if (!c.pending_wake_) wake(c);
    }
    std::vector<SceneObject*> children = o.children_;
    for (SceneObject* c : children)
        if (c->parent_ == &o && o.active_in_hierarchy_) refresh_active(*c);
}

void World::deactivate(SceneObject& o) {
    o.active_in_hierarchy_ = false;
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if (!c.is_behaviour_) continue;
        auto& b = static_cast<Behaviour&>(c);
        if (b.enabled_ && b.awoken_) b.on_disable();
        // Routines stop even on a disabled behaviour, which gets no on_disable.
        b.stop_all_routines();
    }
    std::vector<SceneObject*> children = o.children_;
    for (SceneObject* c : children)
        if (c->parent_ == &o && c->active_in_hierarchy_) deactivate(*c);
}

void World::wake(Component& c) {
    if (c.destroyed_) return;
    if (!c.awoken_) {
        // awake() runs once in a lifetime, even for a disabled behaviour; marked first so that a
        // nested wake does not repeat it.
        c.awoken_ = true;
        c.awake();
    }
    if (!c.is_behaviour_) return;
    auto& b = static_cast<Behaviour&>(c);
    if (b.enabled_ && b.object_->active_in_hierarchy_) enable(b);
}

void World::enable(Behaviour& b) {
    b.on_enable();
    // on_enable runs at each switch but start() only once: start_queued_ keeps a behaviour that is
    // switched off and on before its start from queueing twice.
    if (!b.started_ && !b.start_queued_) {
        b.start_queued_ = true;
        start_queue_.push_back(Ref<Behaviour>(b));
    }
}

void World::disable(Behaviour& b) { b.on_disable(); }

// -- Destruction ----------------------------------------------------------------------------------

void World::destroy(SceneObject& o, float delay) {
    o.destroy_pending_ = true;
    // Due in scaled time, so a time scale of 0 holds delayed requests back; a negative delay
    // counts as none. A handle is kept, not a pointer, as the target may go earlier.
    pending_destroy_.push_back({o.handle_index(), o.handle_generation(), time_ + std::max(0.0f, delay), false});
}

void World::destroy(Component& c, float delay) {
    pending_destroy_.push_back({c.handle_index(), c.handle_generation(), time_ + std::max(0.0f, delay), true});
}

void World::destroy_immediately(SceneObject& o) {
    if (in_frame_loop_) {
        Log::error("destroy_immediately(", o.name(), ") during a frame: destroyed at the end of the frame instead");
        destroy(o);
        return;
    }
    destroy_now(o);
}

void World::process_destructions() {
    // Hooks run by a destruction may ask for more; those due now are handled in the same pass.
    for (int pass = 0; pass < 64 && !pending_destroy_.empty(); ++pass) {
        // After 64 passes the rest waits for the next frame, so hooks that keep asking for more
        // cannot hang this one.
        std::vector<PendingDestroy> due;
        // Requests still in the future move to the front. With time_ at 2.4999995, one due at 2.5
        // already counts, being within kTimeSlack.
        auto keep = std::partition(pending_destroy_.begin(), pending_destroy_.end(),
                                   [&](const PendingDestroy& p) { return p.due > time_ + kTimeSlack; });
        if (keep == pending_destroy_.end()) break;
        due.assign(keep, pending_destroy_.end());
        // Cut out before any hook runs, since hooks may append to pending_destroy_.
        pending_destroy_.erase(keep, pending_destroy_.end());
        for (const PendingDestroy& p : due) {
            Object* target = detail::lookup_handle(p.index, p.generation);
            if (!target) continue;
            if (p.component)
                destroy_now(*static_cast<Component*>(target));
            else
                destroy_now(*static_cast<SceneObject*>(target));
        }
    }
}

void World::destroy_now(Component& c) {
    if (c.destroyed_) return;
    c.destroyed_ = true;
    SceneObject& o = *c.object_;
    if (c.is_behaviour_) {
        auto& b = static_cast<Behaviour&>(c);
        if (b.enabled_ && b.awoken_ && o.active_in_hierarchy_) b.on_disable();
        b.stop_all_routines();
    }
    if (c.awoken_) c.on_destroy();
    auto it = std::find_if(o.components_.begin(), o.components_.end(), [&](auto& p) { return p.get() == &c; });
    if (it != o.components_.end()) {
        // Held until the end of the scope, so the destructor runs when the list no longer contains
        // the component.
        std::unique_ptr<Component> owned = std::move(*it);
        o.components_.erase(it);
        order_dirty_ = true;
    }
}

void World::destroy_now(SceneObject& o) {
    if (o.destroyed_) return;
    // The tree's on_disable calls come before its first on_destroy, while nothing in it is marked
    // destroyed yet.
    if (o.active_in_hierarchy_) deactivate(o);
    // Mark the whole tree first so hooks see it as going.
    std::vector<SceneObject*> tree;
    std::vector<SceneObject*> stack{&o};
    while (!stack.empty()) {  // depth first, parents before children
        SceneObject* t = stack.back();
        stack.pop_back();
        t->destroyed_ = true;
        t->destroy_pending_ = true;
        tree.push_back(t);
        stack.insert(stack.end(), t->children_.rbegin(), t->children_.rend());
    }
    for (SceneObject* t : tree)
        for (size_t i = 0; i < t->components_.size(); ++i) {
            Component& c = *t->components_[i];
            // deactivate reached only active objects; routines of the others, or ones begun during
            // on_disable, stop here.
            if (c.is_behaviour_) static_cast<Behaviour&>(c).stop_all_routines();
            c.destroyed_ = true;
            if (c.awoken_) c.on_destroy();
        }
    unlink(o);
    free_object(o);
}

void World::free_object(SceneObject& o) {
    std::vector<SceneObject*> children = std::move(o.children_);
    for (SceneObject* c : children) free_object(*c);
    // Read after the children are freed, since each removal may move this object to another slot.
    size_t i = o.storage_index_;
    std::unique_ptr<SceneObject> owned = std::move(objects_[i]);
    if (i + 1 != objects_.size()) {
        // Fills the gap with the last object: freeing slot 1 of [a, b, c, d] leaves [a, d, c].
        objects_[i] = std::move(objects_.back());
        objects_[i]->storage_index_ = i;
    }
    objects_.pop_back();
    order_dirty_ = true;
}

void destroy(SceneObject& object, float delay_seconds) { object.world().destroy(object, delay_seconds); }
void destroy(Component& component, float delay_seconds) { component.world().destroy(component, delay_seconds); }

// -- Frames ---------------------------------------------------------------------------------------

World::HookId World::add_hook(FramePhase phase, std::function<void()> hook) {
    hooks_.push_back({next_hook_, phase, std::move(hook)});
    return next_hook_++;
}

void World::remove_hook(HookId id) {
    for (Hook& h : hooks_)
        if (h.id == id) h.fn = nullptr;  // erased outside any dispatch
}

void World::run_hooks(FramePhase phase) {
    // The size is read anew each time, so a hook added for the phase now running still runs in it.
    for (size_t i = 0; i < hooks_.size(); ++i)
        if (hooks_[i].phase == phase && hooks_[i].fn) {
            auto fn = hooks_[i].fn;  // the hook may add hooks, which can move the vector
            fn();
        }
}

const std::vector<Behaviour*>& World::behaviour_order() {
    if (!order_dirty_) return order_;
    order_.clear();
    // Pushed in reverse so that the first comes off the stack first: a root A with children B and
    // C is visited A, B, C. Inactive objects are listed too and left out at call time.
    std::vector<SceneObject*> stack(roots_.rbegin(), roots_.rend());
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        for (auto& c : o->components_)
            if (c->is_behaviour_) order_.push_back(static_cast<Behaviour*>(c.get()));
        stack.insert(stack.end(), o->children_.rbegin(), o->children_.rend());
    }
    update_order_.clear();
    late_update_order_.clear();
    for (Behaviour* b : order_) {
        if (!b->no_update_) update_order_.push_back(b);
        if (!b->no_late_update_) late_update_order_.push_back(b);
    }
    order_dirty_ = false;
    return order_;
}

void World::run_starts() {
    // Behaviours enabled during these start() calls start next frame.
    std::vector<Ref<Behaviour>> queue = std::move(start_queue_);
    start_queue_.clear();
    for (auto& r : queue) {
        Behaviour* b = r.get();
        if (!b) continue;
        // Cleared even when start() is not run below, so the next enable can queue the behaviour
        // again.
        b->start_queued_ = false;
        if (b->started_ || b->destroyed_ || !b->is_active_and_enabled()) continue;  // requeued when enabled
        b->started_ = true;
        b->start();
    }
}

double World::wall_clock_seconds() const { return static_cast<double>(steady_now_ns() - created_ns_) * 1e-9; }

void World::step() {
    if (fixed_frame_time_) return step(*fixed_frame_time_);
    int64_t now = steady_now_ns();
    // The first call has no earlier reading and counts as 0 seconds.
    double dt = last_clock_ns_ ? static_cast<double>(now - *last_clock_ns_) * 1e-9 : 0.0;
    last_clock_ns_ = now;
    step(dt);
}

void World::step(double real_seconds) {
    real_seconds = std::max(0.0, real_seconds);
    ++frame_count_;
    real_time_ += real_seconds;
    // real_time_ takes the full span, the frame only the capped one: 0.5 s under a cap of 0.1, at
    // time scale 0.5, gives an unscaled delta of 0.1 and a delta of 0.05.
    const double capped = std::min(real_seconds, max_frame_time);
    unscaled_delta_ = static_cast<float>(capped);
    delta_ = static_cast<float>(capped * time_scale_);
    // Sums in double, so a long headless run lands on whole seconds where it should.
    unscaled_time_ += capped;
    time_ += capped * time_scale_;

    struct LoopFlag {
        bool& flag;
        explicit LoopFlag(bool& f) : flag(f) { flag = true; }
        ~LoopFlag() { flag = false; }
    } in_loop(in_frame_loop_);
    run_hooks(FramePhase::Input);
    run_hooks(FramePhase::Physics);
    run_starts();
    {
        behaviour_order();
        const auto& order = update_order_;  // stays as it is while updates add or remove objects
        bool skipped = false;
        for (size_t i = 0; i < order.size(); ++i) {
            Behaviour* b = order[i];
            // The list dates from before the first update, so each entry is checked again: an
            // earlier update may have disabled it or switched off its object.
            if (b->started_ && b->enabled_ && !b->destroyed_ && b->object_->active_in_hierarchy_) {
                b->update();
                // A behaviour whose flag is set after the call drops out of the list at the next
                // rebuild.
                skipped = skipped || b->no_update_;
            }
        }
        if (skipped) order_dirty_ = true;
    }
    routines_->run_waits();
    run_hooks(FramePhase::Tweens);
    {
        behaviour_order();
        const auto& order = late_update_order_;
        bool skipped = false;
        for (size_t i = 0; i < order.size(); ++i) {
            Behaviour* b = order[i];
            if (b->started_ && b->enabled_ && !b->destroyed_ && b->object_->active_in_hierarchy_) {
                b->late_update();
                skipped = skipped || b->no_late_update_;
            }
        }
        if (skipped) order_dirty_ = true;
    }
    // Nothing iterates objects here: the destructions and the scene step may free them at once.
    in_frame_loop_ = false;
    process_destructions();
    run_hooks(FramePhase::Scenes);
    // Set again for drawing and the end-of-frame routines, during which destroy_immediately must
    // be put off once more.
    in_frame_loop_ = true;
    run_hooks(FramePhase::Draw);
    routines_->run_end_of_frame();
    run_hooks(FramePhase::EndOfFrame);
    std::erase_if(hooks_, [](const Hook& h) { return !h.fn; });
}

SceneObject* World::find(std::string_view path) const {
    size_t slash = path.find('/');
    auto [name, index] = detail::split_path_step(path.substr(0, slash));
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // "[k]" counts earlier roots of the same name in the same scene, as paths are written.
    std::vector<std::pair<int, size_t>> seen;  // scene -> roots of that name so far
    for (SceneObject* r : roots_) {
        if (r->name() != name) continue;
        auto it = std::find_if(seen.begin(), seen.end(), [&](auto& p) { return p.first == r->scene_; });
        if (it == seen.end()) it = seen.insert(seen.end(), {r->scene_, 0});
        // Each scene has its own count: "Door[1]" passes over the first Door of each scene and
        // tries the second.
        if (it->second++ != index) continue;
        if (rest.empty()) return r;
        // A root without the rest of the path does not end the search; a same-named root of
        // another scene may have it.
        if (SceneObject* found = r->find_child(rest)) return found;
    }
    return nullptr;
}

}  // namespace engine
