/*
 * Resolves a scene path to a screen point by choosing a world point on the object, then a camera,
 * then projecting one through the other; a step that fails logs the reason and ends the search.
 * The listing walks the object tree from the roots and changes nothing.
 */
#include "app/Targets.h"

#include "engine/camera/Camera.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Shape.h"
#include "engine/services/Log.h"
#include "engine/ui/UIRect.h"

namespace zelk {

using namespace engine;

std::optional<Vec2> object_screen_point(World& world, std::string_view path) {
    SceneObject* o = world.find(path);
    if (!o) {
        Log::error("no object at \"", path, "\" in the loaded scenes");
        return std::nullopt;
    }
    Vec3 aim = o->transform().position();
    collision::Bounds bounds = collision::empty_bounds();
    // Records whether a collider was merged; without one, bounds holds no place on the object and
    // aim stays at its position.
    bool any = false;
    for (Collider* c : o->get_components_in_children<Collider>())
        if (c->is_active_and_enabled()) {
            bounds = collision::merge(bounds, collision::bounds_of(c->world_shape()));
            any = true;
        }
    if (any) aim = bounds.center();
    const Camera* seen_by = nullptr;
    for (const Camera* cam : Camera::all(world))  // in drawing order: the last one drawn wins
        if (cam->draws_layer(o->layer())) seen_by = cam;
    if (!seen_by) {
        Log::error("no camera draws \"", path, "\" (layer ", o->layer(), ")");
        return std::nullopt;
    }
    Vec3 p = seen_by->world_to_screen_point(aim);
    // Zero counts as behind too: a point in the camera's own plane has no usable projection.
    if (p.z <= 0) {
        Log::error("\"", path, "\" is behind the camera ", seen_by->object().name());
        return std::nullopt;
    }
    return Vec2{p.x, p.y};
}

namespace {

void list(const SceneObject& o, std::string& out) {
    out += o.path();
    std::string tags;
    // The first tag opens the bracket and later ones add a comma, giving "  [widget, collider";
    // the closing bracket follows below.
    auto tag = [&](const char* t) { tags += tags.empty() ? "  [" : ", ", tags += t; };
    if (o.get_component<UIRect>()) tag("widget");
    if (o.get_component<Collider>()) tag("collider");
    if (!o.active_in_hierarchy()) tag("inactive");
    if (!tags.empty()) out += tags + "]";
    out += '\n';
    for (const SceneObject* c : o.children()) list(*c, out);
}

}  // namespace

std::string object_list(const World& world) {
    std::string out;
    for (const SceneObject* r : world.roots()) list(*r, out);
    return out;
}

}  // namespace zelk
