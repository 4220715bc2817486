#pragma once
// Physics queries against a world's colliders, and the settings the simulation runs with.
//
//   RaycastHit hit;
//   if (Physics::raycast(world, camera.screen_point_to_ray(touch), 1000, 1u << 10,
//                        QueryTriggers::Collide, &hit))
//       zap(*hit.object);
//
// Ray casts see every collider that is enabled on an active object, including those added this
// frame. They see the world as it was at the frame's first query (moved objects are picked up
// there, or at once after Physics::sync()). A ray that starts inside a collider does not hit that
// collider; one that starts on its surface and goes in hits it at distance 0.
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Vec.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Ray.h"

namespace engine {

class World;

enum class QueryTriggers { Collide, Ignore };

struct RaycastHit {
    Ref<Collider> collider;
    Ref<SceneObject> object;  // the collider's object
    Vec3 point;
    Vec3 normal;         // of the surface hit, unit length, facing the ray
    float distance = 0;  // from the ray's origin
};

namespace Physics {

inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
inline constexpr Vec3 kGravity{0, -9.81f, 0};
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The nearest hit within max_distance on the layers in layer_mask (bit 1 << layer). The direction
// need not be unit length; a zero or non-finite ray hits nothing and warns once per world.
bool raycast(World& world, const Ray& ray, float max_distance = kInfinity, uint32_t layer_mask = kAllLayers,
             QueryTriggers triggers = QueryTriggers::Collide, RaycastHit* hit = nullptr);
// Every hit, nearest first.
std::vector<RaycastHit> raycast_all(World& world, const Ray& ray, float max_distance = kInfinity,
                                    uint32_t layer_mask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);

// Reads every collider's placement and values now, for queries later in the same frame.
void sync(World& world);

}  // namespace Physics
}  // namespace engine
