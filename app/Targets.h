#pragma once
// Where a scripted press aims when it names an object instead of a point.
#include <optional>
#include <string>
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

// Every object of the loaded scenes, depth first, one line each: its path as scripts name it, then
// what a script can do with it ("widget" for tap-widget, "collider" for what a tap-object aims at)
// and "inactive" when it is not active in the hierarchy.
std::string object_list(const engine::World& world);

}  // namespace zelk
