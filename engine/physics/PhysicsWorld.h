#pragma once
// A world's physics state (world.extension<PhysicsWorld>()): the registered colliders with their
// world shapes as of the last sync, the tree over them, the rigid bodies and the step hook.
//
// Colliders live in proxy slots. Slots [0, tree_count) are in the tree; slots added since the
// last rebuild are "loose" and tested one by one; removed slots stay dead until the next rebuild.
// A sync re-reads every shape and refits the tree, and rebuilds it when the loose or dead slots
// grow too many or refits have stretched it out of shape.
#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/physics/Bvh.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Shape.h"

namespace engine {

class Collider;
class Rigidbody;

class PhysicsWorld {
public:
    explicit PhysicsWorld(World& world);
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void add(Collider& collider);
    void remove(Collider& collider);
    void add(Rigidbody& body);
    void remove(Rigidbody& body);

    void sync();
    // A sync that rebuilds the tree whatever the state (sync does when it pays).
    void rebuild();
    // Syncs at the first query of a frame; later in the frame, re-reads only colliders added since.
    void sync_for_query();

    // `ray` has a unit direction.
    bool raycast(const Ray& ray, float max_distance, uint32_t layer_mask, QueryTriggers triggers, RaycastHit* hit);
    void raycast_all(const Ray& ray, float max_distance, uint32_t layer_mask, QueryTriggers triggers,
                     std::vector<RaycastHit>& out);

    // One frame of rigid body motion.
    void step(float dt);

    // Warns once per world for each kind of bad query.
    void report(uint32_t problem, std::string_view what);

    struct Stats {
        uint32_t colliders = 0;  // registered now
        uint32_t in_tree = 0;    // slots in the tree, dead ones included
        uint32_t loose = 0;
        uint32_t rebuilds = 0;
    };
    Stats stats() const;

private:
    // What a slot's shape was made from, to skip remaking it when nothing changed.
    struct Proxy {
        Ref<Collider> collider;  // absent once removed
        collision::ShapeSource source;
        Mat4 to_world;
        bool made = false;
    };

    Collider* live(uint32_t slot) const;
    void refresh(uint32_t slot, bool& tree_changed);
    bool refresh_all();  // true when a slot in the tree changed
    void build_tree();
    template <class Test>
    void for_each_overlap(const collision::Bounds& box, Test&& test) const;
    void move(Rigidbody& body, float dt);
    void collect_parts(SceneObject& object, const Rigidbody& body);
    void resolve_contacts(Rigidbody& body, Vec3& velocity);
    void refit_after_motion();

    World* world_;
    // By slot; shapes and bounds apart, as ray casts read nothing else.
    std::vector<Proxy> proxies_;
    std::vector<collision::Shape> shapes_;
    std::vector<collision::Bounds> bounds_;
    uint32_t tree_count_ = 0;
    uint32_t dead_ = 0;
    uint32_t rebuilds_ = 0;
    std::vector<uint32_t> fresh_;  // slots added since the last sync
    collision::Bvh tree_;
    uint64_t synced_frame_ = UINT64_MAX;
    bool tree_dirty_ = false;  // slot bounds in the tree changed since the last refit

    std::vector<Ref<Rigidbody>> bodies_;
    World::HookId step_hook_ = 0;
    std::vector<Collider*> parts_;  // the moving body's colliders, within one move() only
    uint32_t reported_ = 0;
};

}  // namespace engine
