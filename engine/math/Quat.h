#pragma once
// Unit quaternions for rotations, in the engine's left-handed axes (x right, y up, z forward).
//
// Positive angles turn by the left-hand rule: 90° about y takes forward to right, 90° about x
// takes forward to down, 90° about z takes right to up. Euler angles are degrees applied
// z first, then x, then y (q = qy * qx * qz).
//
// Equality (== / !=) is approximate: a == b when |dot(a, b)| > 1 - 1e-6, so q and -q, which
// are the same rotation, compare equal.
#include <cmath>

#include "engine/math/Scalar.h"
#include "engine/math/Vec.h"

namespace engine {

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    static constexpr Quat identity() { return {0, 0, 0, 1}; }

    // Rotation of `degrees` about `axis` (need not be unit length; a zero axis gives identity).
    static Quat angle_axis(float degrees, Vec3 axis);
    // z degrees about z, then x about x, then y about y.
    static Quat euler(float x_deg, float y_deg, float z_deg);
    static Quat euler(Vec3 degrees) { return euler(degrees.x, degrees.y, degrees.z); }
    // The rotation whose +z is `forward` and whose +y is as close to `up` as possible.
    // Zero forward gives identity. When forward is parallel to up (or up is zero) it falls
    // back to the shortest turn from +z to forward.
    static Quat look_rotation(Vec3 forward, Vec3 up = Vec3::up());
    // Shortest rotation taking direction `from` to direction `to`. Opposite directions turn
    // 180° about the axis closest to world up; a zero vector gives identity.
    static Quat from_to_rotation(Vec3 from, Vec3 to);

    // Normalised linear blend the shorter way round; t clamped to [0, 1].
    static Quat lerp(Quat a, Quat b, float t);
    static Quat lerp_unclamped(Quat a, Quat b, float t);
    // Constant angular speed blend the shorter way round; t clamped to [0, 1].
    static Quat slerp(Quat a, Quat b, float t);
    static Quat slerp_unclamped(Quat a, Quat b, float t);
    // Turns a towards b by at most max_degrees and returns b itself once within reach.
    // A negative max_degrees counts as 0 (it never turns away).
    static Quat rotate_towards(Quat a, Quat b, float max_degrees);

    // Euler angles (degrees) that rebuild this rotation through euler(); each in [0, 360).
    // x is the pitch, taken in [-90, 90] before wrapping. At ±90° pitch, where y and z turn
    // about the same axis, z is 0 and the whole turn goes into y.
    Vec3 to_euler() const;

    constexpr Quat conjugate() const { return {-x, -y, -z, w}; }
    Quat inverse() const;
    Quat normalized() const;

    Vec3 forward() const;
    Vec3 up() const;
    Vec3 right() const;
};

constexpr float dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

// a * b applies b first, then a.
constexpr Quat operator*(Quat a, Quat b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
inline Quat& operator*=(Quat& a, Quat b) { return a = a * b; }

// Rotates v by the (unit) rotation q.
constexpr Vec3 operator*(Quat q, Vec3 v) {
    const Vec3 u{q.x, q.y, q.z};
    const Vec3 t = cross(u, v) * 2.0f;
    return v + t * q.w + cross(u, t);
}

constexpr bool operator==(Quat a, Quat b) {
    const float d = dot(a, b);
    return (d < 0 ? -d : d) > 1.0f - 1e-6f;
}
constexpr bool operator!=(Quat a, Quat b) { return !(a == b); }

// Unit quaternion of the same rotation; identity for a (near) zero quaternion.
inline Quat normalized(Quat q) {
    const float n = std::sqrt(dot(q, q));
    if (n < 1e-5f) return Quat::identity();
    return {q.x / n, q.y / n, q.z / n, q.w / n};
}
// Inverse rotation; identity for a (near) zero quaternion.
inline Quat inverse(Quat q) {
    const float n2 = dot(q, q);
    if (n2 < 1e-10f) return Quat::identity();
    return {-q.x / n2, -q.y / n2, -q.z / n2, q.w / n2};
}
// Angle in degrees, in [0, 180], of the turn from a to b.
float angle(Quat a, Quat b);

inline Quat Quat::inverse() const { return engine::inverse(*this); }
inline Quat Quat::normalized() const { return engine::normalized(*this); }
inline Vec3 Quat::forward() const { return *this * Vec3::forward(); }
inline Vec3 Quat::up() const { return *this * Vec3::up(); }
inline Vec3 Quat::right() const { return *this * Vec3::right(); }

}  // namespace engine
