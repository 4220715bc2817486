/*
 * Checks a caller's ray and passes the query on to the world's PhysicsWorld extension. Both ray
 * casts go through usable() first, which hands back the ray with a unit direction; if it refuses,
 * they return no hit without querying. sync() forwards directly.
 */
#include "engine/physics/Physics.h"

#include <cmath>

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine::Physics {
namespace {

enum Problem : uint32_t { kBadRay = 1, kBadDistance = 2 };

// The ray with a unit direction, or false (with a warning) when it has no usable one.
bool usable(PhysicsWorld& physics, const Ray& ray, float max_distance, Ray& unit) {
    const bool finite = std::isfinite(ray.origin.x) && std::isfinite(ray.origin.y) && std::isfinite(ray.origin.z) &&
                        std::isfinite(ray.direction.x) && std::isfinite(ray.direction.y) &&
                        std::isfinite(ray.direction.z);
    // A non-finite ray gets a zero direction, so the single test below catches it together with a
    // direction that was zero from the start.
    unit = {ray.origin, finite ? normalized(ray.direction) : Vec3{}};
    if (unit.direction == Vec3::zero()) {
        physics.report(kBadRay, "ray cast with a zero or non-finite ray; it hits nothing");
        return false;
    }
    // Needs its own test because NaN would fail the comparison at the end without a warning.
    if (std::isnan(max_distance)) {
        physics.report(kBadDistance, "ray cast with a NaN length; it hits nothing");
        return false;
    }
    // A negative length quietly hits nothing, while zero and infinity are accepted.
    return max_distance >= 0;
}

}  // namespace

bool raycast(World& world, const Ray& ray, float max_distance, uint32_t layer_mask, QueryTriggers triggers,
             RaycastHit* hit) {
    auto& physics = world.extension<PhysicsWorld>();
    Ray unit;
    if (!usable(physics, ray, max_distance, unit)) return false;
    return physics.raycast(unit, max_distance, layer_mask, triggers, hit);
}

std::vector<RaycastHit> raycast_all(World& world, const Ray& ray, float max_distance, uint32_t layer_mask,
                                    QueryTriggers triggers) {
    auto& physics = world.extension<PhysicsWorld>();
    std::vector<RaycastHit> hits;
    Ray unit;
    if (usable(physics, ray, max_distance, unit)) physics.raycast_all(unit, max_distance, layer_mask, triggers, hits);
    return hits;
}

void sync(World& world) { world.extension<PhysicsWorld>().sync(); }

}  // namespace engine::Physics
