#pragma once
// A half line: where it starts and which way it goes. Queries normalise the direction themselves.
#include "engine/math/Vec.h"

namespace engine {

struct Ray {
    Vec3 origin;
    Vec3 direction{0, 0, 1};

    Vec3 point_at(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
