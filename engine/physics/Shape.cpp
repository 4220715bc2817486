/*
 * Turns a collider's local values and matrix into a world-space shape, and finds that shape's
 * bounds and where a ray enters it. make_shape() applies the scale once and decides whether the
 * result is valid; bounds_of() and intersect() check that flag first, so the code for each type
 * can count on finite numbers. The ray tests need a unit direction, because their distances come
 * straight from dot products with it. On a miss they leave distance and normal untouched.
 */
#include "engine/physics/Shape.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::collision {
namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
Vec3 abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
Vec3 column(const Mat4& m, int i) { return xyz(m.column(i)); }
float largest_column(const Mat4& m) {
    return std::max({length(column(m, 0)), length(column(m, 1)), length(column(m, 2))});
}

// Entry distance of a unit ray into a sphere whose centre is `oc` away from the ray's origin
// (origin minus centre), or -1. Uses the closest approach rather than b² - c, which loses all its
// digits when the sphere is small and far away.
float sphere_entry(Vec3 oc, Vec3 d, float r) {
    // For oc = (0, 0, -5), d = (0, 0, 1) and r = 1, b is -5, the perpendicular part is zero and h
    // is 1, so the entry is at 5 - 1 = 4.
    const float b = dot(oc, d);
    const Vec3 perpendicular = oc - d * b;
    const float h = r * r - sqr_length(perpendicular);
    if (h < 0) return -1;
    const float t = -b - std::sqrt(h);
    return t >= 0 ? t : -1;
}

bool intersect_sphere(const Shape& s, const Ray& ray, float max_distance, float& distance, Vec3& normal) {
    const Vec3 oc = ray.origin - s.center;
    // Strictly less, so a ray starting on the surface goes on to the entry test.
    if (sqr_length(oc) < s.radius * s.radius) return false;  // starts inside
    const float t = sphere_entry(oc, ray.direction, s.radius);
    if (t < 0 || t > max_distance) return false;
    distance = t;
    normal = normalized(ray.point_at(t) - s.center);
    return true;
}

bool intersect_capsule(const Shape& s, const Ray& ray, float max_distance, float& distance, Vec3& normal) {
    const Vec3 p0 = s.segment_start(), p1 = s.segment_end();
    const Vec3 ba = p1 - p0;
    const float baba = dot(ba, ba);
    const float r = s.radius;
    {
        const Vec3 oa = ray.origin - p0;
        // The nearest point of the core segment, as a fraction of its length; a capsule without a
        // core counts as a sphere.
        const float along = baba > 0 ? clamp(dot(oa, ba) / baba, 0.0f, 1.0f) : 0.0f;
        if (sqr_length(oa - ba * along) < r * r) return false;  // starts inside
    }
    // Work from the point of the ray nearest the capsule's centre so the numbers stay small.
    const Vec3 d = ray.direction;
    // Distances below are measured from this shifted origin, and `shift` is added back at the end.
    const float shift = dot(s.center - ray.origin, d);
    const Vec3 o = ray.origin + d * shift;

    // The capsule is the union of its two cap spheres and the finite cylinder between them; from
    // outside, the first entry into the union is the first entry into any of them.
    float best = kInfinity;
    Vec3 best_normal;
    for (Vec3 cap : {p0, p1}) {
        // Entry measured from the shifted origin: negative when it lies before that point.
        const Vec3 oc = o - cap;
        const float b = dot(oc, d);
        const float h = r * r - sqr_length(oc - d * b);
        if (h < 0) continue;
        const float entry = -b - std::sqrt(h);
        if (entry < best) {
            best = entry;
            best_normal = o + d * entry - cap;
        }
    }
    if (baba > 0) {
        const Vec3 oa = o - p0;
        // Solves a t² + 2 b t + c = 0 for the endless cylinder around the core, with all terms
        // multiplied by baba to avoid a division.
        const float bard = dot(ba, d), baoa = dot(ba, oa), rdoa = dot(d, oa), oaoa = dot(oa, oa);
        const float a = baba - bard * bard;
        // `a` falls to zero when the ray runs along the axis. It can then enter only through a
        // cap, which the loop above has covered.
        if (a > 1e-12f * baba) {
            const float b = baba * rdoa - baoa * bard;
            const float c = baba * oaoa - baoa * baoa - r * r * baba;
            const float h = b * b - a * c;
            if (h >= 0) {
                const float t = (-b - std::sqrt(h)) / a;
                const float y = baoa + t * bard;
                // y is the position along the axis, from 0 at p0 to baba at p1. Beyond either end
                // the cylinder does not exist and the caps decide.
                if (y > 0 && y < baba && t < best) {
                    best = t;
                    // Taking away the part along the axis leaves the direction straight out from
                    // it.
                    best_normal = oa + d * t - ba * (y / baba);
                }
            }
        }
    }
    const float t = best + shift;
    // The start is known to be outside, so a negative first entry means the capsule lies behind
    // the ray.
    if (!(best < kInfinity) || t < 0 || t > max_distance) return false;
    distance = t;
    normal = normalized(best_normal);
    return true;
}

bool intersect_box(const Shape& s, const Ray& ray, float max_distance, float& distance, Vec3& normal) {
    const Vec3 rel = ray.origin - s.center;
    float enter = -kInfinity, exit = kInfinity;
    int enter_face = -1;
    float enter_sign = 0;
    for (int i = 0; i < 3; ++i) {
        const float od = dot(rel, s.face[i]);
        const float dd = dot(ray.direction, s.face[i]);
        const float w = s.face_distance[i];
        // A ray parallel to this pair of faces never crosses them: it misses if it starts outside
        // them, and otherwise they set no limit.
        if (std::fabs(dd) < 1e-12f) {
            if (std::fabs(od) > w) return false;
            continue;
        }
        // With w = 1, od = -5 and dd = 1, the ray is between these faces from 4 to 6.
        float t_near = (-w - od) / dd, t_far = (w - od) / dd;
        if (t_near > t_far) std::swap(t_near, t_far);
        if (t_near > enter) {
            enter = t_near;
            enter_face = i;
            // Opposite to the ray's direction, so that the normal faces it.
            enter_sign = dd > 0 ? -1.0f : 1.0f;
        }
        // The ray is in the box only while it is between all three pairs of faces: from the last
        // entry to the first exit. If the exit comes first, it misses.
        exit = std::min(exit, t_far);
    }
    // enter < 0: the origin is inside (or the box is behind it).
    if (enter_face < 0 || enter > exit || enter < 0 || enter > max_distance) return false;
    distance = enter;
    normal = s.face[enter_face] * enter_sign;
    return true;
}

}  // namespace

namespace {

Shape make_sphere(const Mat4& to_world, Vec3 center, float radius) {
    Shape s;
    s.type = ShapeType::Sphere;
    s.center = to_world.transform_point(center);
    // A sphere stays a sphere under uneven scale and takes the largest: radius 0.5 scaled by (1,
    // 2, 3) becomes 1.5.
    s.radius = std::fabs(radius) * largest_column(to_world);
    s.valid = finite(s.center) && std::isfinite(s.radius);
    return s;
}

Shape make_capsule(const Mat4& to_world, Vec3 center, float radius, float height, int direction) {
    direction = clamp(direction, 0, 2);
    Shape s;
    s.type = ShapeType::Capsule;
    s.center = to_world.transform_point(center);
    const Vec3 axis = column(to_world, direction);
    // The radius follows the larger scale of the two axes across the capsule; the scale along it
    // only affects the height.
    const float other =
        std::max(length(column(to_world, (direction + 1) % 3)), length(column(to_world, (direction + 2) % 3)));
    s.radius = std::fabs(radius) * other;
    // The height includes the caps: height 2 and radius 0.5 leave a half core of 0.5. At height 1
    // or less it is zero, and the capsule becomes a sphere of its radius.
    const float half_core = std::max(0.0f, std::fabs(height) * length(axis) * 0.5f - s.radius);
    s.edge[0] = normalized(axis) * half_core;
    s.valid = finite(s.center) && std::isfinite(s.radius) && finite(s.edge[0]);
    return s;
}

Shape make_box(const Mat4& to_world, Vec3 center, Vec3 size) {
    Shape s;
    s.type = ShapeType::Box;
    s.center = to_world.transform_point(center);
    const Vec3 half = abs(size) * 0.5f;
    Vec3 dir[3];
    float len[3];
    int flat = 0;
    for (int i = 0; i < 3; ++i) {
        const Vec3 c = column(to_world, i);
        const float l = length(c);
        // Negated so that a NaN length counts as zero too; the NaN kept in `len` later makes the
        // box invalid.
        const bool zero = !(l >= 1e-5f);
        dir[i] = zero ? Vec3{} : c / l;
        len[i] = l * half[i];
        // One flat axis can be restored from the other two. With two or more there is nothing to
        // cross, and the box ends up invalid.
        flat += zero;
    }
    // An axis scaled to zero still needs a direction for the faces across it.
    for (int i = 0; i < 3 && flat == 1; ++i)
        if (sqr_length(dir[i]) == 0) dir[i] = normalized(cross(dir[(i + 1) % 3], dir[(i + 2) % 3]));
    for (int i = 0; i < 3; ++i) {
        s.edge[i] = dir[i] * len[i];
        // Taken from the two other edges rather than from this one, since in a skewed box an edge
        // is not at right angles to its face.
        s.face[i] = normalized(cross(dir[(i + 1) % 3], dir[(i + 2) % 3]));
        // The edge's extent along the normal: a half edge of length 2 leaning 60 degrees from it
        // gives a distance of 1.
        s.face_distance[i] = std::fabs(dot(s.edge[i], s.face[i]));
    }
    s.valid = flat <= 1 && finite(s.center) && s.face[0] != Vec3::zero() && s.face[1] != Vec3::zero() &&
              s.face[2] != Vec3::zero() && finite(s.edge[0]) && finite(s.edge[1]) && finite(s.edge[2]);
    return s;
}

}  // namespace

Shape make_shape(const Mat4& to_world, const ShapeSource& source) {
    switch (source.type) {
        case ShapeType::Sphere: return make_sphere(to_world, source.center, source.radius);
        case ShapeType::Capsule:
            return make_capsule(to_world, source.center, source.radius, source.height, source.direction);
        case ShapeType::Box: return make_box(to_world, source.center, source.size);
    }
    // A type outside the enum gives a default shape, which is invalid.
    return {};
}

Bounds bounds_of(const Shape& s) {
    if (!s.valid) return {};
    switch (s.type) {
        case ShapeType::Sphere: {
            const Vec3 r{s.radius, s.radius, s.radius};
            return {s.center - r, s.center + r};
        }
        case ShapeType::Capsule: {
            const Vec3 r{s.radius, s.radius, s.radius};
            const Vec3 a = s.segment_start(), b = s.segment_end();
            return {min(a, b) - r, max(a, b) + r};
        }
        case ShapeType::Box: {
            // Adding absolute values reaches the farthest corner on each axis: half edges (1, 1,
            // 0), (-1, 1, 0) and (0, 0, 1) give an extent of (2, 2, 1).
            const Vec3 e = abs(s.edge[0]) + abs(s.edge[1]) + abs(s.edge[2]);
            return {s.center - e, s.center + e};
        }
    }
    return {};
}

bool intersect(const Shape& shape, const Ray& ray, float max_distance, float& distance, Vec3& normal) {
    if (!shape.valid) return false;
    switch (shape.type) {
        case ShapeType::Sphere: return intersect_sphere(shape, ray, max_distance, distance, normal);
        case ShapeType::Capsule: return intersect_capsule(shape, ray, max_distance, distance, normal);
        case ShapeType::Box: return intersect_box(shape, ray, max_distance, distance, normal);
    }
    return false;
}

RayBounds::RayBounds(const Ray& ray) : origin(ray.origin) {
    // A huge finite inverse instead of infinity: 0 × infinity would make NaN on a slab's plane.
    auto inv = [](float d) { return std::fabs(d) < 1e-20f ? std::copysign(1e30f, d) : 1.0f / d; };
    // For a zero component, a slab around the origin spans roughly -1e30 to 1e30 and limits
    // nothing, while one off to the side starts near 1e30, past the ray's exit from the other
    // slabs.
    inverse = {inv(ray.direction.x), inv(ray.direction.y), inv(ray.direction.z)};
}

}  // namespace engine::collision
