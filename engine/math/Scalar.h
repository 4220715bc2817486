#pragma once
// Scalar helpers shared by the whole engine. Angles are in degrees unless a name says otherwise.
#include <cfloat>
#include <climits>
#include <cmath>

namespace engine {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

constexpr float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }

// 1 for zero and positive values, -1 for negative ones: safe to use as a multiplier.
constexpr float sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

// t is clamped to [0, 1].
constexpr float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
constexpr float lerp_unclamped(float a, float b, float t) { return a + (b - a) * t; }
// Where v lies between a and b, clamped to [0, 1]; 0 when a == b.
constexpr float inverse_lerp(float a, float b, float v) {
    return a == b ? 0.0f : clamp01((v - a) / (b - a));
}

// Hermite ease: t clamped to [0, 1], t' = 3t² - 2t³.
constexpr float smooth_step(float from, float to, float t) {
    t = clamp01(t);
    t = t * t * (3.0f - 2.0f * t);
    return from + (to - from) * t;
}

// Steps towards target by at most max_step and lands on it exactly once within reach.
// A negative max_step is treated as 0 (it never moves away).
constexpr float move_towards(float current, float target, float max_step) {
    const float d = target - current;
    const float step = max_step > 0.0f ? max_step : 0.0f;
    if ((d >= 0.0f ? d : -d) <= step) return target;
    return current + (d > 0.0f ? step : -step);
}

// t wrapped into [0, len), also for negative t. len must be positive (else 0).
inline float repeat(float t, float len) {
    if (!(len > 0.0f)) return 0.0f;
    float r = std::fmod(t, len);
    if (r < 0.0f) r += len;
    // r + len can round up to len for tiny negative r; zero also drops a negative sign.
    return (r >= len || r == 0.0f) ? 0.0f : r;
}

// Goes 0 -> len -> 0 -> ... as t grows, mirrored for negative t.
inline float ping_pong(float t, float len) {
    if (!(len > 0.0f)) return 0.0f;
    return len - std::fabs(repeat(t, 2.0f * len) - len);
}

// Shortest signed turn from a to b, in (-180, 180].
inline float delta_angle(float a, float b) {
    const float d = repeat(b - a, 360.0f);
    return d > 180.0f ? d - 360.0f : d;
}

// move_towards along the shorter way round; returns target itself once within reach.
inline float move_towards_angle(float current, float target, float max_step) {
    const float d = delta_angle(current, target);
    if (std::fabs(d) <= (max_step > 0.0f ? max_step : 0.0f)) return target;
    return move_towards(current, current + d, max_step);
}

// Rounds halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2), whatever the FPU mode.
inline float round(float x) {
    float r = std::floor(x);
    const float frac = x - r;  // exact for floats
    if (frac > 0.5f || (frac == 0.5f && std::fmod(r, 2.0f) != 0.0f)) r += 1.0f;
    return r;
}

// Saturates outside the int range; NaN gives 0.
inline int round_to_int(float x) {
    const float r = round(x);
    if (!(r == r)) return 0;
    if (r >= 2147483648.0f) return INT_MAX;
    if (r < -2147483648.0f) return INT_MIN;
    return static_cast<int>(r);
}

// Sums and differences that stop at the int range instead of overflowing (undefined behaviour): coins,
// scores and counters a player keeps use these at every step.
constexpr int saturating_add(int a, int b) {
    int out = 0;
    if (__builtin_add_overflow(a, b, &out)) return b > 0 ? INT_MAX : INT_MIN;
    return out;
}
constexpr int saturating_sub(int a, int b) {
    int out = 0;
    if (__builtin_sub_overflow(a, b, &out)) return b < 0 ? INT_MAX : INT_MIN;
    return out;
}

// Equal within a relative 1e-6, with an absolute floor of 8 FLT_EPSILON near zero.
inline bool approximately(float a, float b) {
    const float scale = std::fmax(std::fabs(a), std::fabs(b));
    return std::fabs(b - a) < std::fmax(1e-6f * scale, 8.0f * FLT_EPSILON);
}

}  // namespace engine
