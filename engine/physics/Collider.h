#pragma once
// Collider components: the solid or trigger volumes that ray casts hit and rigid bodies rest on.
//
// A collider takes part while it is enabled and its object is active in the hierarchy. It lives
// on its object's layer and in its object's world placement: a sphere's radius scales by the
// largest axis scale, a box is fully oriented and scaled, a capsule's height scales by its axis
// and its radius by the larger of the two other scales.
//
// Placement and values are read when the physics world syncs: at the first query of each frame
// and at Physics::sync(). Enabling, disabling, adding and removing take effect at once, as do
// the layer and the trigger flag. Negative sizes count as their absolute values (with a warning);
// non-finite ones make the collider unhittable until fixed.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/math/Vec.h"
#include "engine/physics/Shape.h"
#include "engine/reflect/Reflect.h"

namespace engine {

class PhysicsWorld;

class Collider : public Behaviour {
public:
    ZELK_COMPONENT(Collider)
    bool isTrigger = false;

    // The collider in world space as it is now (not as last synced).
    collision::Shape world_shape() const;
    // Its own values, checked (warning once about bad ones).
    virtual collision::ShapeSource shape_source() const = 0;

protected:
    void on_enable() override;
    void on_disable() override;
    // Warns once for each new kind of bad value (bit `problem`), naming the collider.
    void report(uint32_t problem, std::string_view what) const;

private:
    friend class PhysicsWorld;
    collision::Shape shape_from(const Mat4& to_world, const collision::ShapeSource& source) const;
    static constexpr uint32_t kNoProxy = UINT32_MAX;
    uint32_t proxy_ = kNoProxy;      // slot in the physics world while registered
    mutable uint32_t reported_ = 0;  // problems already warned about
};

class SphereCollider : public Collider {
public:
    ZELK_COMPONENT(SphereCollider)
    Vec3 center;
    float radius = 0.5f;

    collision::ShapeSource shape_source() const override;
};

class BoxCollider : public Collider {
public:
    ZELK_COMPONENT(BoxCollider)
    Vec3 center;
    Vec3 size{1, 1, 1};

    collision::ShapeSource shape_source() const override;
};

class CapsuleCollider : public Collider {
public:
    ZELK_COMPONENT(CapsuleCollider)
    Vec3 center;
    float radius = 0.5f;
    float height = 2;   // end to end, caps included
    int direction = 1;  // axis in the object's space: 0 x, 1 y, 2 z

    collision::ShapeSource shape_source() const override;
};

}  // namespace engine
