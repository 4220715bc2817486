/*
 * Runs the UFO as one routine: wait for a level, bob around the recorded start point until rescue
 * is set, then free the captive and climb. Trigger() only raises the flag, which the routine sees
 * when it next wakes, so a reset before then cancels it. Once the climb has begun the flag is no
 * longer read, and a reset does not bring the UFO back.
 */
#include "characters/UFOAbductor.h"

#include "characters/Abductee.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/math/Scalar.h"
#include "game/GameControl.h"

namespace zelk {

using namespace engine;

void UFOAbductor::reflect(Fields<UFOAbductor>& f) {
    f.base<Triggerable>()
        .field("standardWobble", &UFOAbductor::standardWobble)
        .field("wobbleSpeed", &UFOAbductor::wobbleSpeed)
        .state("escapeSpeed", &UFOAbductor::escapeSpeed)
        .state("startPosition", &UFOAbductor::startPosition)
        .field("beam", &UFOAbductor::beam)
        .field("abductee", &UFOAbductor::abductee)
        .state("rescue", &UFOAbductor::rescue)
        .state("escaped", &UFOAbductor::escaped)
        .check([](const UFOAbductor& ufo, std::vector<CheckProblem>& problems) {
            if (!ufo.beam) problems.push_back({"beam", "not set"});
        });
}
ZELK_REGISTER(UFOAbductor)

void UFOAbductor::start() {
    // Must come before Fly(), whose hover sets the position from this point each frame and so
    // never drifts.
    startPosition = transform().position();
    start_routine(Fly());
}

Routine UFOAbductor::Fly() {
    while (!GameControl::CurrentLevel()) co_await NextFrame();
    while (!rescue) {
        // A wobble speed of zero hovers still.
        const float t = wobbleSpeed > 0 ? ping_pong(Time::time(), wobbleSpeed) / wobbleSpeed : 0.5f;
        transform().set_position(startPosition + Vec3::up() * lerp(-standardWobble, standardWobble, t));
        co_await NextFrame();
    }
    if (abductee) abductee->Rescue();
    const Vec3 climbStart = transform().position();
    while (transform().position().y < kEscapeHeight && sqr_length(transform().position() - climbStart) < kEscapeHeight * kEscapeHeight) {
        const float dt = Time::delta();
        // Speed grows by 4 a second: from rest it is 8 after two seconds.
        escapeSpeed += 4 * dt;
        transform().set_position(transform().position() + transform().up() * (escapeSpeed * dt));
        if (beam) beam->transform().set_local_scale(move_towards(beam->transform().local_scale(), Vec3{}, 4 * dt));
        co_await NextFrame();
    }
    escaped = true;
}

}  // namespace zelk
