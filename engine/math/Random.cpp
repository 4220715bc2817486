#include "engine/math/Random.h"

#include <cmath>

namespace engine::Random {
namespace {

constexpr std::uint64_t splitmix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr State seeded(std::uint64_t x) {
    const std::uint64_t a = splitmix64(x);
    const std::uint64_t b = splitmix64(x);
    State st;
    st.s = {static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(a >> 32),
            static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(b >> 32)};
    // An all-zero state would output zeros forever.
    if ((st.s[0] | st.s[1] | st.s[2] | st.s[3]) == 0) st.s[0] = 1;
    return st;
}

constexpr std::uint32_t rotl(std::uint32_t v, int k) { return (v << k) | (v >> (32 - k)); }

State g_state = seeded(0);

// Uniform in [-1, 1]; doubling is exact, so the result is the same with or without FMA.
float signed_unit() { return 2.0f * value() - 1.0f; }

}  // namespace

void seed(std::uint64_t seed_value) { g_state = seeded(seed_value); }
State state() { return g_state; }
void set_state(const State& snapshot) {
    g_state = snapshot;
    if ((g_state.s[0] | g_state.s[1] | g_state.s[2] | g_state.s[3]) == 0) g_state.s[0] = 1;
}

std::uint32_t next_u32() {
    auto& s = g_state.s;
    const std::uint32_t result = rotl(s[1] * 5, 7) * 9;
    const std::uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotl(s[3], 11);
    return result;
}

float unit_from_bits(std::uint32_t bits) {
    // k / (2^24 - 1) is correctly rounded in double and again to float: exact 0 and 1 ends.
    return static_cast<float>(static_cast<double>(bits >> 8) / 16777215.0);
}

float range_from_unit(float a, float b, float t) {
    // Weighted sum in double: exact ends, no overflow for ranges wider than FLT_MAX, and the
    // products are exact, so fused multiply-add cannot change the result.
    const double from_a = static_cast<double>(a) * (1.0 - static_cast<double>(t));
    const double from_b = static_cast<double>(b) * static_cast<double>(t);
    const float r = static_cast<float>(from_a + from_b);
    const float lo = a < b ? a : b;
    const float hi = a < b ? b : a;
    return clamp(r, lo, hi);
}

float value() { return unit_from_bits(next_u32()); }

float range(float a, float b) { return range_from_unit(a, b, value()); }

int range(int a, int b) {
    if (b <= a) return a;
    const auto n = static_cast<std::uint32_t>(static_cast<std::int64_t>(b) - a);
    // Reject the low 2^32 mod n raw values so every residue is equally likely.
    const std::uint32_t threshold = (0u - n) % n;
    for (;;) {
        const std::uint32_t r = next_u32();
        if (r >= threshold) return static_cast<int>(static_cast<std::int64_t>(a) + r % n);
    }
}

// Rejection sampling rather than sin/cos, whose results differ between C libraries.
Vec2 inside_unit_circle() {
    for (;;) {
        const float x = signed_unit();
        const float y = signed_unit();
        const double x2 = static_cast<double>(x) * x;
        const double y2 = static_cast<double>(y) * y;
        if (x2 + y2 <= 1.0) return {x, y};
    }
}

namespace {
struct BallSample {
    Vec3 p;
    double sqr_len;
};

BallSample ball_sample(double min_sqr_len) {
    for (;;) {
        const float x = signed_unit();
        const float y = signed_unit();
        const float z = signed_unit();
        const double x2 = static_cast<double>(x) * x;
        const double y2 = static_cast<double>(y) * y;
        const double z2 = static_cast<double>(z) * z;
        const double d = x2 + y2 + z2;
        if (d <= 1.0 && d >= min_sqr_len) return {{x, y, z}, d};
    }
}
}  // namespace

Vec3 inside_unit_sphere() { return ball_sample(0.0).p; }

Vec3 on_unit_sphere() {
    // Points too near the centre have no reliable direction.
    const BallSample b = ball_sample(1e-8);
    const double len = std::sqrt(b.sqr_len);
    return {static_cast<float>(b.p.x / len), static_cast<float>(b.p.y / len),
            static_cast<float>(b.p.z / len)};
}

}  // namespace engine::Random
