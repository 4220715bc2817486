#pragma once
// How far two shapes overlap, for pushing a moving body out of what it ran into.
#include "engine/physics/Shape.h"

namespace engine::collision {

struct Contact {
    Vec3 normal;      // unit; moving `a` by normal * depth separates it from `b`
    float depth = 0;  // > 0
};

// Exact for spheres and capsules against each other and for boxes against boxes (separating
// axes); a sphere or capsule against a box skewed by an unevenly scaled rotated parent treats the
// box as unskewed.
bool find_contact(const Shape& a, const Shape& b, Contact& out);

}  // namespace engine::collision
