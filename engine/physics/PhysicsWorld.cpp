/*
 * Keeps world-space copies of the registered colliders, answers ray casts from them and moves the
 * rigid bodies. The slot arrays run in parallel: the tree covers the front part of them in its own
 * leaf order, and slots past tree_count_ are scanned one by one. Queries and steps first call
 * sync_for_query() to bring the copies up to date, then visit both groups. A step moves each body
 * in turn, pushes it out of what it overlaps, writes its shapes back and finally refits the tree.
 * build_tree() renumbers the slots, so a slot number must not be held across a sync; a collider's
 * proxy_ is updated for it.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Contact.h"
#include "engine/physics/Rigidbody.h"
#include "engine/services/Log.h"

namespace engine {
namespace {

constexpr uint32_t kNone = UINT32_MAX;
constexpr float kFriction = 0.5f;
constexpr int kContactPasses = 4;
constexpr int kMaxSubsteps = 64;

// Layer 10 is accepted when bit 1024 of the mask is set. The shift is defined only for layers 0 to
// 31.
bool accepts(const Collider& c, uint32_t layer_mask, QueryTriggers triggers) {
    if (triggers == QueryTriggers::Ignore && c.isTrigger) return false;
    return (layer_mask >> static_cast<uint32_t>(c.object().layer())) & 1u;
}

// Half the shape's thickness at its thinnest: a body moving no more than half of this per substep
// overlaps whatever lies across its path at some substep, while still short of its far side.
float thinnest(const collision::Shape& s) {
    if (s.type != collision::ShapeType::Box) return s.radius;
    return std::min({s.face_distance[0], s.face_distance[1], s.face_distance[2]});
}

// Each value is a separate bit, because Rigidbody::report() collects them in a mask.
enum BodyProblem : uint32_t { kBadVelocity = 1, kBadDrag = 2 };

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

PhysicsWorld::PhysicsWorld(World& world) : world_(&world) {}

// -- Registration ---------------------------------------------------------------------------------

void PhysicsWorld::add(Collider& c) {
    // Adding a registered collider again does nothing, so it never owns two slots.
    if (c.proxy_ != Collider::kNoProxy) return;
    const auto slot = static_cast<uint32_t>(proxies_.size());
    proxies_.push_back({Ref<Collider>(c), {}, {}, false});
    shapes_.emplace_back();
    bounds_.emplace_back();
    c.proxy_ = slot;
    bool ignored = false;
    refresh(slot, ignored);
    // The shape was just read, but the slot is also queued so that queries later this frame read
    // it again.
    fresh_.push_back(slot);
}

// The slot is only marked dead: erasing it would shift the slot numbers that the tree and other
// colliders hold. With no collider, refresh() skips the slot, so its shape stays invalid until
// build_tree() drops it.
void PhysicsWorld::remove(Collider& c) {
    if (c.proxy_ == Collider::kNoProxy) return;
    proxies_[c.proxy_].collider.reset();
    shapes_[c.proxy_].valid = false;
    c.proxy_ = Collider::kNoProxy;
    ++dead_;
}

void PhysicsWorld::add(Rigidbody& body) {
    bodies_.push_back(Ref<Rigidbody>(body));
    // The first body installs the hook, and 0 means there is none yet. The lambda keeps `this`, so
    // this object must stay where it is for as long as the hook can run.
    if (step_hook_ == 0) step_hook_ = world_->add_hook(FramePhase::Physics, [this] { step(world_->delta_time()); });
}

void PhysicsWorld::remove(Rigidbody& body) {
    const Ref<Rigidbody> r(body);
    // Also drops references whose body no longer exists.
    std::erase_if(bodies_, [&](const Ref<Rigidbody>& b) { return b == r || !b; });
}

// -- Sync -----------------------------------------------------------------------------------------

Collider* PhysicsWorld::live(uint32_t slot) const { return proxies_[slot].collider.get(); }

void PhysicsWorld::refresh(uint32_t slot, bool& tree_changed) {
    Proxy& p = proxies_[slot];
    const Collider* c = p.collider.get();
    if (!c) return;
    const Mat4& to_world = c->transform().local_to_world();
    const collision::ShapeSource source = c->shape_source();
    // `made` forces the first build; after that, a collider with the same matrix and values costs
    // only this comparison.
    if (p.made && p.to_world.m == to_world.m && p.source == source) return;
    p.made = true;
    p.to_world = to_world;
    p.source = source;
    shapes_[slot] = c->shape_from(to_world, source);
    const collision::Bounds b = collision::bounds_of(shapes_[slot]);
    // Loose slots are not in the tree, and unchanged bounds leave it valid, so neither asks for a
    // refit.
    if (slot < tree_count_ && !(b == bounds_[slot])) tree_changed = true;
    bounds_[slot] = b;
}

bool PhysicsWorld::refresh_all() {
    bool changed = false;
    for (uint32_t i = 0; i < proxies_.size(); ++i) refresh(i, changed);
    // Every slot has just been read, so none is fresh. This must also happen before build_tree(),
    // which would leave old slot numbers in the list.
    fresh_.clear();
    synced_frame_ = world_->frame_count();
    return changed;
}

void PhysicsWorld::sync() {
    const bool changed = refresh_all();
    const auto slots = static_cast<uint32_t>(proxies_.size());
    // With 640 slots in the tree, the 19th loose one triggers a rebuild (8 + 640 / 64 = 18 are
    // tolerated). With 160 slots in all, the 37th dead one does (16 + 160 / 8 = 36).
    const uint32_t loose = slots - tree_count_;
    // Loose slots cost every query a test each; dead ones only memory and tree visits.
    if (loose > 8 + tree_count_ / 64 || dead_ > 16 + slots / 8) return build_tree();
    if (changed || tree_dirty_) {
        tree_.refit(std::span(bounds_).first(tree_count_));
        tree_dirty_ = false;
        // Refitting keeps the tree's structure while its boxes grow as colliders drift apart; past
        // twice the area it was built with, it is built anew. The small constant stops rounding
        // from triggering this in a tree of almost no area.
        if (tree_.inner_area() > 2 * tree_.built_inner_area() + 1e-6f) build_tree();
    }
}

void PhysicsWorld::rebuild() {
    refresh_all();
    build_tree();
}

void PhysicsWorld::sync_for_query() {
    if (world_->frame_count() != synced_frame_) return sync();
    // Added since the sync: their placement may have been set after they were enabled.
    bool ignored = false;
    // The list is not cleared here, so these slots are read again at each query until the next
    // full sync.
    for (uint32_t slot : fresh_) refresh(slot, ignored);
}

// Drops the dead slots and renumbers the rest in the tree's order, so a leaf is a plain range of
// slots. The bounds must be current, and fresh_ empty, before this runs.
void PhysicsWorld::build_tree() {
    std::vector<uint32_t> kept;
    std::vector<collision::Bounds> kept_bounds;
    kept.reserve(proxies_.size() - dead_);
    kept_bounds.reserve(proxies_.size() - dead_);
    for (uint32_t i = 0; i < proxies_.size(); ++i)
        if (proxies_[i].collider) {
            kept.push_back(i);
            kept_bounds.push_back(bounds_[i]);
        }
    // `order` indexes the kept list, not the old slots. With slot 1 of 0, 1, 2 dead, kept is {0,
    // 2}; an order of {1, 0} then puts old slot 2 first and old slot 0 second.
    const std::vector<uint32_t> order = tree_.build(kept_bounds);
    std::vector<Proxy> proxies;
    std::vector<collision::Shape> shapes;
    proxies.reserve(order.size());
    shapes.reserve(order.size());
    bounds_.clear();
    for (uint32_t i = 0; i < order.size(); ++i) {
        const uint32_t from = kept[order[i]];
        proxies.push_back(std::move(proxies_[from]));
        shapes.push_back(shapes_[from]);
        bounds_.push_back(kept_bounds[order[i]]);
        // The collider must learn its new slot, or remove() and the contact code would act on
        // another collider's.
        if (Collider* c = proxies.back().collider.get()) c->proxy_ = i;
    }
    proxies_ = std::move(proxies);
    shapes_ = std::move(shapes);
    tree_count_ = static_cast<uint32_t>(proxies_.size());
    dead_ = 0;
    tree_dirty_ = false;
    ++rebuilds_;
}

PhysicsWorld::Stats PhysicsWorld::stats() const {
    const auto slots = static_cast<uint32_t>(proxies_.size());
    return {slots - dead_, tree_count_, slots - tree_count_, rebuilds_};
}

void PhysicsWorld::report(uint32_t problem, std::string_view what) {
    if (reported_ & problem) return;
    reported_ |= problem;
    Log::warning("physics: ", what);
}

// -- Queries --------------------------------------------------------------------------------------

bool PhysicsWorld::raycast(const Ray& ray, float max_distance, uint32_t layer_mask, QueryTriggers triggers,
                           RaycastHit* hit) {
    sync_for_query();
    // Shrinks to the nearest accepted hit, so later shapes are only tested up to there.
    float best = max_distance;
    uint32_t found = kNone;
    Vec3 best_normal;
    auto test = [&](uint32_t slot) {
        float t;
        Vec3 n;
        if (!collision::intersect(shapes_[slot], ray, best, t, n)) return;
        // A hit at exactly max_distance still counts as the first one; after that, an equal
        // distance keeps the earlier find.
        if (found != kNone && !(t < best)) return;
        // The filter comes after the geometry, so the collider itself is read only for shapes the
        // ray hits. It must come before `best` changes: an ignored trigger at 3 must not hide a
        // wall at 5.
        const Collider* c = live(slot);
        if (!c || !accepts(*c, layer_mask, triggers)) return;
        best = t, found = slot, best_normal = n;
    };
    tree_.cast(collision::RayBounds(ray), max_distance, [&](uint32_t first, uint32_t count, float& limit) {
        for (uint32_t i = first; i < first + count; ++i) test(i);
        // Passes the shorter range back to the tree, so that it need not visit boxes beyond the
        // hit.
        limit = best;
    });
    for (auto i = tree_count_; i < proxies_.size(); ++i) test(i);
    if (found == kNone) return false;
    if (hit) {
        Collider* c = live(found);
        *hit = {Ref<Collider>(c), Ref<SceneObject>(c->object()), ray.point_at(best), best_normal, best};
    }
    return true;
}

void PhysicsWorld::raycast_all(const Ray& ray, float max_distance, uint32_t layer_mask, QueryTriggers triggers,
                               std::vector<RaycastHit>& out) {
    sync_for_query();
    out.clear();
    auto test = [&](uint32_t slot) {
        float t;
        Vec3 n;
        if (!collision::intersect(shapes_[slot], ray, max_distance, t, n)) return;
        Collider* c = live(slot);
        if (!c || !accepts(*c, layer_mask, triggers)) return;
        out.push_back({Ref<Collider>(c), Ref<SceneObject>(c->object()), ray.point_at(t), n, t});
    };
    // The limit is left alone here, as hits behind the nearest one are wanted too.
    tree_.cast(collision::RayBounds(ray), max_distance, [&](uint32_t first, uint32_t count, float&) {
        for (uint32_t i = first; i < first + count; ++i) test(i);
    });
    for (auto i = tree_count_; i < proxies_.size(); ++i) test(i);
    // A stable sort keeps hits at equal distances in the order they were tested.
    std::stable_sort(out.begin(), out.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
}

// Compares bounds only, so the callback must do the exact test and must expect dead slots.
template <class Test>
void PhysicsWorld::for_each_overlap(const collision::Bounds& box, Test&& test) const {
    tree_.overlap(box, std::span(bounds_).first(tree_count_), test);
    for (auto i = tree_count_; i < proxies_.size(); ++i)
        if (bounds_[i].overlaps(box)) test(i);
}

// -- Rigid bodies ---------------------------------------------------------------------------------

void PhysicsWorld::step(float dt) {
    // Contacts read the cached shapes, so these have to be current before a body moves.
    sync_for_query();
    // Written this way round so that a NaN time step is turned away along with zero and negative
    // ones.
    if (!(dt > 0)) return;
    bool moved = false;
    // By index: the list does not change during a step (nothing here runs game code).
    for (size_t i = 0; i < bodies_.size(); ++i) {
        Rigidbody* body = bodies_[i].get();
        if (!body) continue;
        if (body->isKinematic) {
            body->velocity = {};
            continue;
        }
        move(*body, dt);
        moved = true;
    }
    if (moved) refit_after_motion();
}

void PhysicsWorld::collect_parts(SceneObject& object, const Rigidbody& body) {
    for (auto& c : object.components()) {
        // Checked before anything is collected: an object with its own body keeps its colliders,
        // and those of its children, out of this one. The body need not be enabled for that.
        if (auto* other = dynamic_cast<Rigidbody*>(c.get()); other && other != &body) return;
    }
    for (auto& c : object.components())
        if (auto* collider = dynamic_cast<Collider*>(c.get()))
            if (collider->proxy_ != Collider::kNoProxy && !collider->isTrigger) parts_.push_back(collider);
    for (SceneObject* child : object.children())
        if (child->active_in_hierarchy()) collect_parts(*child, body);
}

void PhysicsWorld::move(Rigidbody& body, float dt) {
    Vec3 v = body.velocity;
    if (!finite(v)) {
        body.report(kBadVelocity, "velocity is not finite; stopping it");
        v = {};
    }
    float drag = body.drag;
    // The negated test also catches NaN.
    if (!(drag >= 0)) {
        body.report(kBadDrag, "drag is negative or not finite; using 0");
        drag = 0;
    }
    if (body.useGravity) v += Physics::kGravity * dt;
    // Dividing instead of subtracting means strong drag cannot reverse the motion: drag 100 over
    // 0.02 s gives a factor of 1/3, where 1 - drag * dt would give -1.
    v *= 1.0f / (1.0f + drag * dt);

    parts_.clear();
    collect_parts(body.object(), body);
    float thin = 0;
    for (size_t i = 0; i < parts_.size(); ++i) {
        const float t = thinnest(shapes_[parts_[i]->proxy_]);
        // Zero stands for "none found yet", so parts without thickness are skipped; if no others
        // exist, the body moves in a single step.
        if (t > 0 && (thin == 0 || t < thin)) thin = t;
    }
    int substeps = 1;
    if (thin > 0) {
        const float travel = length(v) * dt;
        // A sphere of radius 0.5 at 30 m/s over 0.02 s travels 0.6; in steps of at most 0.25 that
        // takes 3. At the cap of 64 the steps get longer instead of more numerous. Clamping before
        // the cast keeps a huge quotient from overflowing the int.
        substeps = static_cast<int>(std::min<float>(kMaxSubsteps, std::ceil(travel / (0.5f * thin))));
        substeps = std::max(substeps, 1);
    }
    Transform& tr = body.transform();
    const float h = dt / static_cast<float>(substeps);
    for (int s = 0; s < substeps; ++s) {
        // Uses the velocity the previous substep's contacts left, so a body that was stopped does
        // not push on into the surface.
        tr.set_position(tr.position() + v * h);
        if (!parts_.empty()) resolve_contacts(body, v);
    }
    body.velocity = v;
    // The cached shapes are written once, after the last substep; tree_dirty_ records whether the
    // tree now needs a refit.
    for (Collider* part : parts_) refresh(part->proxy_, tree_dirty_);
}

// Each pass resolves only the deepest contact and then looks again, since one push can clear other
// overlaps or cause new ones, as in a corner.
void PhysicsWorld::resolve_contacts(Rigidbody& body, Vec3& v) {
    Transform& tr = body.transform();
    for (int pass = 0; pass < kContactPasses; ++pass) {
        collision::Contact deepest;
        for (Collider* part : parts_) {
            // Built afresh, because the cached shape still has the placement from before the move.
            const collision::Shape shape = part->world_shape();
            for_each_overlap(collision::bounds_of(shape), [&](uint32_t slot) {
                const collision::Shape& other = shapes_[slot];
                if (!other.valid) return;
                // The body's own parts may overlap each other and must not push it.
                if (std::any_of(parts_.begin(), parts_.end(), [&](Collider* p) { return p->proxy_ == slot; })) return;
                const Collider* c = live(slot);
                if (!c || c->isTrigger) return;
                collision::Contact contact;
                if (collision::find_contact(shape, other, contact) && contact.depth > deepest.depth) deepest = contact;
            });
        }
        if (deepest.depth <= 0) return;
        tr.set_position(tr.position() + deepest.normal * deepest.depth);
        const float into = dot(v, deepest.normal);
        if (into < 0) {
            // With v = (3, -4, 0) on level ground, `into` is -4 and v becomes (3, 0, 0). The
            // friction loss is 0.5 * 4 = 2, which scales the slide of 3 by 1/3 to (1, 0, 0). A
            // slide no greater than the loss stops dead, which also avoids dividing by zero.
            v -= deepest.normal * into;
            const float slide = length(v);
            const float loss = kFriction * -into;
            v = slide > loss ? v * (1 - loss / slide) : Vec3{};
        }
    }
}

// Runs once after all bodies have moved, and does nothing if no bounds in the tree changed.
void PhysicsWorld::refit_after_motion() {
    if (!tree_dirty_) return;
    tree_.refit(std::span(bounds_).first(tree_count_));
    tree_dirty_ = false;
}

}  // namespace engine
