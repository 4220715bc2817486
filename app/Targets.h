#pragma once
// Where a scripted press aims when it names an object instead of a point.
#include <optional>
#include <string_view>

#include "engine/math/Vec.h"

namespace engine {
class World;
}

namespace zelk {

// The screen point of the centre of the enabled colliders under the object at `path` (else its
// position), as seen by the camera that draws its layer (the one drawn last when several do).
// Empty when the object is missing, no camera draws it, or it is behind that camera.
std::optional<engine::Vec2> object_screen_point(engine::World& world, std::string_view path);

}  // namespace zelk
