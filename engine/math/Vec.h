#pragma once
// 2, 3 and 4 component float vectors. Axes are left-handed: x right, y up, z forward.
//
// Equality (== / !=) is approximate: two vectors are equal when the squared length of their
// difference is below 1e-10 (a distance of 1e-5). Vectors shorter than 1e-5 count as zero
// wherever a direction is needed (normalized, angle, project).
#include <cassert>
#include <cmath>
#include <concepts>

#include "engine/math/Scalar.h"

namespace engine {

struct Vec2 {
    float x = 0, y = 0;

    constexpr float& operator[](int i) { assert(i >= 0 && i < 2); return i == 0 ? x : y; }
    constexpr float operator[](int i) const { assert(i >= 0 && i < 2); return i == 0 ? x : y; }

    static constexpr Vec2 zero() { return {0, 0}; }
    static constexpr Vec2 one() { return {1, 1}; }
    static constexpr Vec2 up() { return {0, 1}; }
    static constexpr Vec2 down() { return {0, -1}; }
    static constexpr Vec2 right() { return {1, 0}; }
    static constexpr Vec2 left() { return {-1, 0}; }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr float& operator[](int i) {
        assert(i >= 0 && i < 3);
        return i == 0 ? x : (i == 1 ? y : z);
    }
    constexpr float operator[](int i) const {
        assert(i >= 0 && i < 3);
        return i == 0 ? x : (i == 1 ? y : z);
    }

    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 down() { return {0, -1, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
    static constexpr Vec3 back() { return {0, 0, -1}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }
    static constexpr Vec3 left() { return {-1, 0, 0}; }
};

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;

    constexpr float& operator[](int i) {
        assert(i >= 0 && i < 4);
        return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
    }
    constexpr float operator[](int i) const {
        assert(i >= 0 && i < 4);
        return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
    }

    static constexpr Vec4 zero() { return {0, 0, 0, 0}; }
    static constexpr Vec4 one() { return {1, 1, 1, 1}; }
};

constexpr Vec3 to_vec3(Vec2 v, float z = 0) { return {v.x, v.y, z}; }
constexpr Vec2 xy(Vec3 v) { return {v.x, v.y}; }
constexpr Vec4 to_vec4(Vec3 v, float w = 0) { return {v.x, v.y, v.z, w}; }
constexpr Vec3 xyz(Vec4 v) { return {v.x, v.y, v.z}; }

// Component-wise arithmetic.
constexpr Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
constexpr Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
constexpr Vec2 operator-(Vec2 a) { return {-a.x, -a.y}; }
constexpr Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
constexpr Vec2 operator/(Vec2 a, float s) { return {a.x / s, a.y / s}; }
constexpr Vec2 scale(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
constexpr Vec2 min(Vec2 a, Vec2 b) { return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y}; }
constexpr Vec2 max(Vec2 a, Vec2 b) { return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y}; }
constexpr float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

constexpr Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
constexpr Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
constexpr Vec3 operator/(Vec3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
constexpr Vec3 scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
constexpr Vec3 min(Vec3 a, Vec3 b) {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
}
constexpr Vec3 max(Vec3 a, Vec3 b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
}
constexpr float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The usual formula, so cross(right, up) = forward in these left-handed axes.
constexpr Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

constexpr Vec4 operator+(Vec4 a, Vec4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
constexpr Vec4 operator-(Vec4 a, Vec4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
constexpr Vec4 operator-(Vec4 a) { return {-a.x, -a.y, -a.z, -a.w}; }
constexpr Vec4 operator*(Vec4 a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
constexpr Vec4 operator/(Vec4 a, float s) { return {a.x / s, a.y / s, a.z / s, a.w / s}; }
constexpr Vec4 scale(Vec4 a, Vec4 b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }
constexpr Vec4 min(Vec4 a, Vec4 b) {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z,
            a.w < b.w ? a.w : b.w};
}
constexpr Vec4 max(Vec4 a, Vec4 b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z,
            a.w > b.w ? a.w : b.w};
}
constexpr float dot(Vec4 a, Vec4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

// The rest is written once for all three sizes.
template <class V>
concept Vector = std::same_as<V, Vec2> || std::same_as<V, Vec3> || std::same_as<V, Vec4>;

template <Vector V> constexpr V operator*(float s, V v) { return v * s; }
template <Vector V> constexpr V& operator+=(V& a, V b) { return a = a + b; }
template <Vector V> constexpr V& operator-=(V& a, V b) { return a = a - b; }
template <Vector V> constexpr V& operator*=(V& a, float s) { return a = a * s; }
template <Vector V> constexpr V& operator/=(V& a, float s) { return a = a / s; }

template <Vector V> constexpr float sqr_length(V v) { return dot(v, v); }
template <Vector V> inline float length(V v) { return std::sqrt(dot(v, v)); }
template <Vector V> inline float distance(V a, V b) { return length(a - b); }

template <Vector V> constexpr bool operator==(V a, V b) { return sqr_length(a - b) < 1e-10f; }
template <Vector V> constexpr bool operator!=(V a, V b) { return !(a == b); }

// Unit vector in the same direction, or zero for vectors shorter than 1e-5.
template <Vector V> inline V normalized(V v) {
    const float len = length(v);
    return len < 1e-5f ? V{} : v / len;
}

// t is clamped to [0, 1].
template <Vector V> constexpr V lerp_unclamped(V a, V b, float t) { return a + (b - a) * t; }
template <Vector V> constexpr V lerp(V a, V b, float t) { return lerp_unclamped(a, b, clamp01(t)); }

// Steps towards target by at most max_step (negative counts as 0), landing on it exactly.
template <Vector V> inline V move_towards(V current, V target, float max_step) {
    const V d = target - current;
    const float dist2 = sqr_length(d);
    const float step = max_step > 0.0f ? max_step : 0.0f;
    if (dist2 <= step * step) return target;
    return current + d * (step / std::sqrt(dist2));
}

// Component of v along `onto`; zero when `onto` is shorter than 1e-5.
template <Vector V> constexpr V project(V v, V onto) {
    const float n2 = sqr_length(onto);
    return n2 < 1e-10f ? V{} : onto * (dot(v, onto) / n2);
}
// v with its component along the plane normal removed.
template <Vector V> constexpr V project_on_plane(V v, V normal) { return v - project(v, normal); }

// Unsigned angle in degrees, in [0, 180]; 0 when either vector is shorter than 1e-5.
// atan2 keeps it accurate for nearly parallel vectors, where acos of the dot loses digits.
inline float angle(Vec3 a, Vec3 b) {
    if (sqr_length(a) < 1e-10f || sqr_length(b) < 1e-10f) return 0.0f;
    return std::atan2(length(cross(a, b)), dot(a, b)) * kRad2Deg;
}
inline float angle(Vec2 a, Vec2 b) {
    if (sqr_length(a) < 1e-10f || sqr_length(b) < 1e-10f) return 0.0f;
    return std::atan2(std::fabs(a.x * b.y - a.y * b.x), dot(a, b)) * kRad2Deg;
}

}  // namespace engine
