#pragma once
// The game's single random number generator (xoshiro128**, seeded through SplitMix64).
//
// Everything here is integer arithmetic plus exactly rounded float steps, so a seed gives the
// same sequence on every platform and compiler; no std:: distributions are involved. It starts
// as if seed(0) had been called. Not thread-safe: use it from the game thread.
#include <array>
#include <cstdint>

#include "engine/math/Vec.h"

namespace engine::Random {

struct State {
    std::array<std::uint32_t, 4> s{};
    friend bool operator==(const State&, const State&) = default;
};

void seed(std::uint64_t seed_value);
// Snapshot and restore, for record and replay.
State state();
void set_state(const State& snapshot);

// Next raw 32 bits.
std::uint32_t next_u32();

// In [0, 1], both ends included.
float value();
// In [a, b], both ends included (either order).
float range(float a, float b);
// In [a, b): b is excluded; returns a when b <= a. Unbiased.
int range(int a, int b);

// Uniform over the disc / ball of radius 1, and over the sphere's surface.
Vec2 inside_unit_circle();
Vec3 inside_unit_sphere();
Vec3 on_unit_sphere();

// The mappings behind value() and range(float, float), exposed so tools and tests can
// reproduce them. Uses the top 24 bits: 0 maps to 0, 0xFFFFFFFF to 1.
float unit_from_bits(std::uint32_t bits);
// a at t = 0 and b at t = 1 exactly; never leaves [a, b].
float range_from_unit(float a, float b, float t);

}  // namespace engine::Random
