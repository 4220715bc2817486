#pragma once
// Authored easing curves, usually evaluated on 0 to 1: keyframes joined by cubic Hermite
// segments. Tangents are slopes (dv/dt); an infinite tangent on either side of a segment makes
// it a step that holds the left key's value.
#include <cstddef>
#include <vector>

namespace engine {

struct Keyframe {
    float time = 0, value = 0, in_tangent = 0, out_tangent = 0;
};

// What the curve does before its first key (pre_wrap) and after its last one (post_wrap).
enum class WrapMode { Clamp, Loop, PingPong };

class Curve {
public:
    Curve() = default;
    explicit Curve(std::vector<Keyframe> keys);  // sorted by time, equal times keep their order

    // Two keys with value v at t0 and t1.
    static Curve constant(float v, float t0 = 0, float t1 = 1);
    // Straight line through (t0, v0) and (t1, v1).
    static Curve linear(float t0, float v0, float t1, float v1);
    // Zero tangents at both ends: starts and stops smoothly.
    static Curve ease_in_out(float t0, float v0, float t1, float v1);

    // 0 with no keys, the key's value everywhere with one. Two keys at the same time make a
    // jump, and at that time the later key wins.
    float evaluate(float t) const;

    const std::vector<Keyframe>& keys() const { return keys_; }
    bool empty() const { return keys_.empty(); }
    std::size_t size() const { return keys_.size(); }
    // Inserts after any keys with the same time; returns the new key's index.
    std::size_t add_key(Keyframe key);
    void remove_key(std::size_t index);

    // Time of the first / last key, 0 without keys.
    float start_time() const { return keys_.empty() ? 0.0f : keys_.front().time; }
    float end_time() const { return keys_.empty() ? 0.0f : keys_.back().time; }
    float duration() const { return end_time() - start_time(); }

    WrapMode pre_wrap = WrapMode::Clamp;
    WrapMode post_wrap = WrapMode::Clamp;

private:
    std::vector<Keyframe> keys_;
};

}  // namespace engine
