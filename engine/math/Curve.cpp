/*
 * Evaluates a curve through timed keys, using a cubic Hermite segment between neighbours. The
 * constructor and add_key keep keys_ sorted by time, which the binary search in evaluate depends
 * on. Outside the key range, evaluate first applies pre_wrap or post_wrap, then looks up the
 * segment.
 */
#include "engine/math/Curve.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Scalar.h"

namespace engine {
namespace {

bool earlier(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }

float wrap(float t, float start, float len, WrapMode mode) {
    switch (mode) {
        case WrapMode::Loop: return start + repeat(t - start, len);
        case WrapMode::PingPong: return start + ping_pong(t - start, len);
        case WrapMode::Clamp: break;
    }
    return t;
}

}  // namespace

Curve::Curve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    std::stable_sort(keys_.begin(), keys_.end(), earlier);
}

Curve Curve::constant(float v, float t0, float t1) {
    return Curve({{t0, v, 0, 0}, {t1, v, 0, 0}});
}

Curve Curve::linear(float t0, float v0, float t1, float v1) {
    // Equal tangents matching the slope make the cubic a straight line: (0, 10) to (2, 20) gives
    // 5. Equal times would divide by zero.
    const float slope = t1 == t0 ? 0.0f : (v1 - v0) / (t1 - t0);
    return Curve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

Curve Curve::ease_in_out(float t0, float v0, float t1, float v1) {
    return Curve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

std::size_t Curve::add_key(Keyframe key) {
    // A key with an existing time goes after the ones already there.
    const auto it = std::upper_bound(keys_.begin(), keys_.end(), key, earlier);
    const auto inserted = keys_.insert(it, key);  // may reallocate: take begin() after
    return static_cast<std::size_t>(inserted - keys_.begin());
}

void Curve::remove_key(std::size_t index) {
    if (index < keys_.size()) keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(index));
}

float Curve::evaluate(float t) const {
    if (keys_.empty()) return 0.0f;
    const Keyframe& first = keys_.front();
    const Keyframe& last = keys_.back();
    const float len = last.time - first.time;
    // Covers a single key and keys that share one time; the negated test also catches a NaN
    // length.
    if (!(len > 0.0f)) return t < first.time ? first.value : last.value;

    if (t < first.time) {
        if (pre_wrap == WrapMode::Clamp) return first.value;
        t = wrap(t, first.time, len, pre_wrap);
    } else if (t > last.time) {
        if (post_wrap == WrapMode::Clamp) return last.value;
        t = wrap(t, first.time, len, post_wrap);
    }

    // First key strictly after t; the segment starts at the key before it.
    const auto next = std::upper_bound(keys_.begin(), keys_.end(), Keyframe{t, 0, 0, 0}, earlier);
    if (next == keys_.end()) return last.value;
    if (next == keys_.begin()) return first.value;  // only for NaN t
    const Keyframe& k0 = *(next - 1);
    const Keyframe& k1 = *next;

    // An infinite tangent makes a step: the value holds until the next key.
    if (std::isinf(k0.out_tangent) || std::isinf(k1.in_tangent)) return k0.value;
    const float dt = k1.time - k0.time;
    const float s = (t - k0.time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    // Tangents are slopes per unit of time while s runs from 0 to 1, hence the factor dt.
    return h00 * k0.value + h10 * dt * k0.out_tangent + h01 * k1.value + h11 * dt * k1.in_tangent;
}

}  // namespace engine
