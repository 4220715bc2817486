#pragma once
// The world-space form of a collider: what the physics world caches per collider at each sync and
// what ray casts and contacts work on. Built from the collider's local values and its object's
// local-to-world matrix, so parents' rotation and scale are included.
#include <cstdint>
#include <limits>

#include "engine/math/Mat4.h"
#include "engine/math/Vec.h"
#include "engine/physics/Ray.h"

namespace engine::collision {

struct Bounds {
    Vec3 min, max;

    Vec3 center() const { return (min + max) * 0.5f; }
    // Half the surface area: all that comparisons of areas need.
    float half_area() const {
        const Vec3 e = max - min;
        return e.x * e.y + e.y * e.z + e.z * e.x;
    }
    bool overlaps(const Bounds& o) const {
        return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y && min.z <= o.max.z &&
               o.min.z <= max.z;
    }
    friend bool operator==(const Bounds&, const Bounds&) = default;
};
inline Bounds merge(const Bounds& a, const Bounds& b) { return {min(a.min, b.min), max(a.max, b.max)}; }
// Contains nothing; merging with it gives the other bounds.
inline Bounds empty_bounds() {
    constexpr float inf = std::numeric_limits<float>::infinity();
    return {Vec3{inf, inf, inf}, Vec3{-inf, -inf, -inf}};
}

enum class ShapeType : uint8_t { Sphere, Capsule, Box };

struct Shape {
    ShapeType type = ShapeType::Sphere;
    // False when the collider's values or placement are not finite (or a box is flat in two
    // axes): such a shape is never hit and never touched.
    bool valid = false;
    Vec3 center;
    float radius = 0;  // sphere and capsule
    // Capsule: edge[0] runs from the centre to one cap's centre (zero for a capsule short enough to
    // be a sphere). Box: the three half edges, so the box is center + sum of s_i edge[i], |s_i| <= 1.
    Vec3 edge[3];
    // Box only: unit normals of the face pairs (face i is parallel to the two other edges) and the
    // distance of each face from the centre along its normal. Equal to the edges' directions and
    // lengths unless a rotated parent with uneven scale skews the box.
    Vec3 face[3];
    float face_distance[3] = {0, 0, 0};

    Vec3 segment_start() const { return center - edge[0]; }
    Vec3 segment_end() const { return center + edge[0]; }
};

// A collider's own values, in its object's space: what a shape is made from besides the placement.
struct ShapeSource {
    ShapeType type = ShapeType::Sphere;
    int direction = 1;  // capsule axis: 0 x, 1 y, 2 z
    Vec3 center;
    Vec3 size;         // box
    float radius = 0;  // sphere, capsule
    float height = 0;  // capsule, caps included
    friend bool operator==(const ShapeSource&, const ShapeSource&) = default;
};

Shape make_shape(const Mat4& to_world, const ShapeSource& source);

// A point at the origin for invalid shapes, so they never spoil a tree's bounds.
Bounds bounds_of(const Shape& shape);

// Where a ray with a unit direction enters the shape, at a distance in [0, max_distance]. A ray
// that starts inside the shape does not hit it (one that starts on its surface and goes in does,
// at distance 0).
bool intersect(const Shape& shape, const Ray& ray, float max_distance, float& distance, Vec3& normal);

// The slab test of a ray against bounds, with the inverse direction precomputed: the entry
// distance, clipped to [0, max_distance], or a negative value on a miss.
struct RayBounds {
    explicit RayBounds(const Ray& ray);
    float entry(const Bounds& b, float max_distance) const {
        float t0 = 0, t1 = max_distance;
        slab(b.min.x, b.max.x, origin.x, inverse.x, t0, t1);
        slab(b.min.y, b.max.y, origin.y, inverse.y, t0, t1);
        slab(b.min.z, b.max.z, origin.z, inverse.z, t0, t1);
        return t0 <= t1 ? t0 : -1.0f;
    }
    Vec3 origin, inverse;

private:
    static void slab(float lo, float hi, float o, float inv, float& t0, float& t1) {
        float a = (lo - o) * inv, c = (hi - o) * inv;
        if (a > c) {
            const float swap = a;
            a = c;
            c = swap;
        }
        t0 = a > t0 ? a : t0;
        t1 = c < t1 ? c : t1;
    }
};

}  // namespace engine::collision
