/*
 * Turns collider components into world-space collision shapes and enters them in the physics world
 * while they are enabled. Each shape_source() cleans up its component's own fields without
 * changing them, and shape_from() combines the result with a placement matrix and judges whether
 * the shape is usable. Warnings from both steps go through report(), which remembers per collider
 * what it has already said.
 */
#include "engine/physics/Collider.h"

#include <cmath>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/services/Log.h"

namespace engine {
namespace {

// Bits of Collider::reported_, so each kind needs its own power of two.
enum Problem : uint32_t { kNegative = 1, kUnusable = 2, kDirection = 4 };

}  // namespace

void Collider::reflect(Fields<Collider>& f) { f.field("isTrigger", &Collider::isTrigger); }

void SphereCollider::reflect(Fields<SphereCollider>& f) {
    f.base<Collider>();
    f.field("center", &SphereCollider::center);
    f.field("radius", &SphereCollider::radius);
}

void BoxCollider::reflect(Fields<BoxCollider>& f) {
    f.base<Collider>();
    f.field("center", &BoxCollider::center);
    f.field("size", &BoxCollider::size);
}

void CapsuleCollider::reflect(Fields<CapsuleCollider>& f) {
    f.base<Collider>();
    f.field("center", &CapsuleCollider::center);
    f.field("radius", &CapsuleCollider::radius);
    f.field("height", &CapsuleCollider::height);
    f.field("direction", &CapsuleCollider::direction);
}

ZELK_REGISTER(Collider)
ZELK_REGISTER(SphereCollider)
ZELK_REGISTER(BoxCollider)
ZELK_REGISTER(CapsuleCollider)

void Collider::on_enable() { world().extension<PhysicsWorld>().add(*this); }

void Collider::on_disable() { world().extension<PhysicsWorld>().remove(*this); }

void Collider::report(uint32_t problem, std::string_view what) const {
    // The bit alone decides: a second message of the same kind is dropped even if its text or
    // values differ.
    if (reported_ & problem) return;
    reported_ |= problem;
    Log::warning(to_string(), ": ", what);
}

collision::Shape Collider::shape_from(const Mat4& to_world, const collision::ShapeSource& source) const {
    collision::Shape shape = collision::make_shape(to_world, source);
    // An object scaled down to nothing (a button shrinking away) is hidden on purpose, not broken.
    const auto squashed = [&] {
        // The limit applies to squared length, so an axis counts as squashed when its scale falls
        // below about 0.000001.
        for (Vec3 axis : {to_world.transform_vector({1, 0, 0}), to_world.transform_vector({0, 1, 0}),
                          to_world.transform_vector({0, 0, 1})})
            if (sqr_length(axis) < 1e-12f) return true;
        return false;
    };
    // The invalid shape is returned either way; the test only decides whether to warn.
    if (!shape.valid && !squashed())
        report(kUnusable, "its size or placement is not finite or is flat in two axes; it cannot be hit");
    return shape;
}

collision::Shape Collider::world_shape() const { return shape_from(transform().local_to_world(), shape_source()); }

collision::ShapeSource SphereCollider::shape_source() const {
    // A NaN is not below 0, so it passes this test and fabs() unchanged and is left for the
    // validity check in shape_from().
    if (radius < 0) report(kNegative, detail::concat("radius ", radius, " is negative; using ", -radius));
    return {collision::ShapeType::Sphere, 1, center, {}, std::fabs(radius), 0};
}

collision::ShapeSource BoxCollider::shape_source() const {
    if (size.x < 0 || size.y < 0 || size.z < 0)
        report(kNegative, detail::concat("size (", size.x, ", ", size.y, ", ", size.z,
                                         ") has a negative part; using its absolute value"));
    return {collision::ShapeType::Box, 1, center, {std::fabs(size.x), std::fabs(size.y), std::fabs(size.z)}, 0, 0};
}

collision::ShapeSource CapsuleCollider::shape_source() const {
    // Both fields share one bit, so a bad height is not announced separately after a bad radius.
    if (radius < 0 || height < 0)
        report(kNegative,
               detail::concat("radius ", radius, " or height ", height, " is negative; using its absolute value"));
    // Corrects a copy, so the field keeps the value that was set.
    int axis = direction;
    if (axis < 0 || axis > 2) {
        report(kDirection, detail::concat("direction ", direction, " is not 0 (x), 1 (y) or 2 (z); using 1"));
        axis = 1;
    }
    return {collision::ShapeType::Capsule, axis, center, {}, std::fabs(radius), std::fabs(height)};
}

}  // namespace engine
