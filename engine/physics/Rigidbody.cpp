/*
 * Ties a body to its world's physics: enabling it registers it with the PhysicsWorld and disabling
 * it takes it out again, so only enabled bodies are stepped.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/services/Log.h"

namespace engine {

void Rigidbody::reflect(Fields<Rigidbody>& f) {
    f.field("mass", &Rigidbody::mass);
    f.field("useGravity", &Rigidbody::useGravity);
    f.field("isKinematic", &Rigidbody::isKinematic);
    f.state("velocity", &Rigidbody::velocity);
    f.field("drag", &Rigidbody::drag);
}

ZELK_REGISTER(Rigidbody)

void Rigidbody::on_enable() { world().extension<PhysicsWorld>().add(*this); }

void Rigidbody::on_disable() { world().extension<PhysicsWorld>().remove(*this); }

void Rigidbody::report(uint32_t problem, std::string_view what) {
    // Each problem is its own bit, so bad velocity and bad drag each warn once per body.
    if (reported_ & problem) return;
    reported_ |= problem;
    Log::warning(to_string(), ": ", what);
}

}  // namespace engine
