#pragma once
// A body that physics moves: gravity, drag and resting contact against solid colliders.
//
// Once per frame, in the physics phase, every enabled body that is not kinematic gains gravity
// (when it uses it) over the frame's scaled delta time, loses speed to drag, moves, and is pushed
// out of the solid (non-trigger) colliders of other objects it has run into; the part of its
// velocity that went into them is removed and a fixed friction slows its sliding. Its own shape is
// the solid colliders on its object and below it (down to objects with a body of their own).
// Bodies do not rotate and do not push each other: another body's colliders are just in the way,
// so mass does not change how a body moves. Bodies do not sleep.
//
// A kinematic body is never moved by physics and its velocity is kept at zero, so that a body
// released from being held starts at rest.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/math/Vec.h"
#include "engine/reflect/Reflect.h"

namespace engine {

class PhysicsWorld;

class Rigidbody : public Behaviour {
public:
    ZELK_COMPONENT(Rigidbody)
    float mass = 1;
    bool useGravity = true;
    bool isKinematic = false;
    Vec3 velocity;   // metres per second, world space
    float drag = 0;  // speed decays as e^(-drag × seconds)

protected:
    void on_enable() override;
    void on_disable() override;

private:
    friend class PhysicsWorld;
    void report(uint32_t problem, std::string_view what);
    uint32_t reported_ = 0;
};

}  // namespace engine
