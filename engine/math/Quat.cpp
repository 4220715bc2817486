#include "engine/math/Quat.h"

namespace engine {
namespace {

constexpr Quat scaled(Quat q, float s) { return {q.x * s, q.y * s, q.z * s, q.w * s}; }
constexpr Quat added(Quat a, Quat b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
constexpr Quat negated(Quat q) { return {-q.x, -q.y, -q.z, -q.w}; }

// Rotation whose columns are the orthonormal axes r, u, f.
Quat from_axes(Vec3 r, Vec3 u, Vec3 f) {
    const float m00 = r.x, m10 = r.y, m20 = r.z;
    const float m01 = u.x, m11 = u.y, m21 = u.z;
    const float m02 = f.x, m12 = f.y, m22 = f.z;
    const float trace = m00 + m11 + m22;
    Quat q;
    // Divide by the largest component so precision holds for every orientation.
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return normalized(q);
}

}  // namespace

Quat Quat::angle_axis(float degrees, Vec3 axis) {
    const Vec3 n = engine::normalized(axis);
    if (sqr_length(n) == 0.0f) return identity();
    const float half = degrees * kDeg2Rad * 0.5f;
    const float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quat Quat::euler(float x_deg, float y_deg, float z_deg) {
    const float hx = x_deg * kDeg2Rad * 0.5f;
    const float hy = y_deg * kDeg2Rad * 0.5f;
    const float hz = z_deg * kDeg2Rad * 0.5f;
    const Quat qx{std::sin(hx), 0, 0, std::cos(hx)};
    const Quat qy{0, std::sin(hy), 0, std::cos(hy)};
    const Quat qz{0, 0, std::sin(hz), std::cos(hz)};
    return qy * qx * qz;
}

Vec3 Quat::to_euler() const {
    // For q = qy * qx * qz with half angles hx, hy, hz:
    //   w + x = cos(hy - hz)(cos hx + sin hx)    y - z = sin(hy - hz)(cos hx + sin hx)
    //   w - x = cos(hy + hz)(cos hx - sin hx)    y + z = sin(hy + hz)(cos hx - sin hx)
    // Near ±90° pitch one pair shrinks to noise, but so does its effect on the rotation,
    // so the result stays accurate right up to gimbal lock.
    const Quat q = normalized();
    const float p = std::hypot(q.w + q.x, q.y - q.z);  // cos hx + sin hx, 0 at -90° pitch
    const float m = std::hypot(q.w - q.x, q.y + q.z);  // cos hx - sin hx, 0 at +90° pitch
    float diff = std::atan2(q.y - q.z, q.w + q.x);     // hy - hz
    float sum = std::atan2(q.y + q.z, q.w - q.x);      // hy + hz
    // Gimbal lock: only one of sum and diff means anything; choose the other so z is 0.
    constexpr float kLocked = 1e-5f;
    if (m < kLocked) sum = diff;
    else if (p < kLocked) diff = sum;
    const float pitch = 2.0f * std::atan2(p - m, p + m);
    return {repeat(pitch * kRad2Deg, 360.0f), repeat((sum + diff) * kRad2Deg, 360.0f),
            repeat((sum - diff) * kRad2Deg, 360.0f)};
}

Quat Quat::from_to_rotation(Vec3 from, Vec3 to) {
    const Vec3 a = engine::normalized(from);
    const Vec3 b = engine::normalized(to);
    if (sqr_length(a) == 0.0f || sqr_length(b) == 0.0f) return identity();
    // Half-way vector: its rotation from a is half the turn, which is what a quaternion holds.
    const Vec3 h = engine::normalized(a + b);
    if (sqr_length(h) == 0.0f) {
        Vec3 axis = engine::normalized(project_on_plane(Vec3::up(), a));
        if (sqr_length(axis) == 0.0f) axis = engine::normalized(project_on_plane(Vec3::right(), a));
        return {axis.x, axis.y, axis.z, 0.0f};
    }
    const Vec3 c = cross(a, h);
    return engine::normalized(Quat{c.x, c.y, c.z, dot(a, h)});
}

Quat Quat::look_rotation(Vec3 forward, Vec3 up) {
    const Vec3 f = engine::normalized(forward);
    if (sqr_length(f) == 0.0f) return identity();
    // Sine of the angle between up and forward; below 1e-5 they count as parallel.
    const Vec3 side = cross(engine::normalized(up), f);
    if (sqr_length(side) < 1e-10f) return from_to_rotation(Vec3::forward(), f);
    // A short cross product is noisy: square it up against forward before building the frame.
    const Vec3 r = engine::normalized(side - f * dot(side, f));
    return from_axes(r, cross(f, r), f);
}

Quat Quat::lerp_unclamped(Quat a, Quat b, float t) {
    if (dot(a, b) < 0.0f) b = negated(b);
    return engine::normalized(added(scaled(a, 1.0f - t), scaled(b, t)));
}

Quat Quat::lerp(Quat a, Quat b, float t) { return lerp_unclamped(a, b, clamp01(t)); }

Quat Quat::slerp_unclamped(Quat a, Quat b, float t) {
    if (dot(a, b) < 0.0f) b = negated(b);
    const Quat diff = added(a, negated(b));
    const Quat sum = added(a, b);
    // Angle between a and b as 4D vectors, accurate also when they are close.
    const float theta = 2.0f * std::atan2(std::sqrt(dot(diff, diff)), std::sqrt(dot(sum, sum)));
    const float s = std::sin(theta);
    if (s < 1e-6f) return lerp_unclamped(a, b, t);
    const float wa = std::sin((1.0f - t) * theta) / s;
    const float wb = std::sin(t * theta) / s;
    return engine::normalized(added(scaled(a, wa), scaled(b, wb)));
}

Quat Quat::slerp(Quat a, Quat b, float t) { return slerp_unclamped(a, b, clamp01(t)); }

Quat Quat::rotate_towards(Quat a, Quat b, float max_degrees) {
    const float step = max_degrees > 0.0f ? max_degrees : 0.0f;
    const float total = angle(a, b);
    if (total <= step) return b;
    return slerp_unclamped(a, b, step / total);
}

float angle(Quat a, Quat b) {
    // The relative rotation's half angle from its parts; scale-free and precise near 0.
    const Quat r = a.conjugate() * b;
    const float v = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    return 2.0f * std::atan2(v, std::fabs(r.w)) * kRad2Deg;
}

}  // namespace engine
