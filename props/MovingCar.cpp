/*
 * Drives a car along a list of waypoints while its wheels turn and its body bobs. One routine runs
 * the whole route: at each waypoint it waits the delay, fires the triggers and only then drives to
 * the node, so triggers go off on departure and not on arrival. SpinWheels is called for each
 * frame of driving, and during delays only with keepWheelsTurning. After a pass the routine ends
 * unless `repeat` is set.
 */
#include "props/MovingCar.h"

#include "characters/Triggerable.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/math/Random.h"
#include "engine/math/Scalar.h"
#include "engine/services/Log.h"
#include "game/GameControl.h"

namespace zelk {

using namespace engine;

void MovingCar::reflect(Fields<MovingCar>& f) {
    f.field("speed", &MovingCar::speed)
        .field("rotationSpeed", &MovingCar::rotationSpeed)
        .field("repeat", &MovingCar::repeat)
        .field("waitForInitialTouch", &MovingCar::waitForInitialTouch)
        .field("teleportToStartPoint", &MovingCar::teleportToStartPoint)
        .field("disableRotation", &MovingCar::disableRotation)
        .field("keepWheelsTurning", &MovingCar::keepWheelsTurning)
        .field("carBody", &MovingCar::carBody)
        .field("wheels", &MovingCar::wheels)
        .field("bobHeight", &MovingCar::bobHeight)
        .field("bobSpeed", &MovingCar::bobSpeed)
        .field("bodyBob", &MovingCar::bodyBob)
        .state("bobTotal", &MovingCar::bobTotal)
        .field("waypoints", &MovingCar::waypoints)
        .state("firstLoop", &MovingCar::firstLoop)
        .state("passes", &MovingCar::passes);
}
ZELK_REGISTER(MovingCar)

void MovingCar::start() {
    // A random point in the bob cycle keeps several cars from bobbing in step. A bobSpeed of 0 or
    // less gives the empty range 0 to 0.
    bobTotal = Random::range(0.0f, bobSpeed > 0 ? bobSpeed : 0.0f);
    firstLoop = true;
    start_routine(Route());
}

void MovingCar::Fire(const Ref<Triggerable>& triggerable, bool reset, float delay) {
    if (!triggerable) return;
    if (delay > 0) Log::warning("trigger delay not implemented on MovingCar");
    if (reset) triggerable->ResetTrigger();
    else triggerable->Trigger();
}

void MovingCar::SpinWheels() {
    const float dt = Time::delta();
    for (const Ref<SceneObject>& wheel : wheels) {
        if (!wheel) continue;  // the list starts with empty slots
        // The turn comes from `speed`, not from distance covered, so the wheels also spin while
        // the car stands still in a delay.
        wheel->transform().rotate(Vec3::left(), speed * kWheelDegreesPerUnit * dt, Space::Self);
        // The bob clock runs once per wheel, as the body has always bobbed.
        bobTotal += dt;
        if (!carBody) continue;
        // bobSpeed is the length of one cycle, so a larger value bobs more slowly: with bobSpeed 2
        // and bobTotal 5, the remainder 1 gives phase 0.5. The `engine::` is needed because the
        // member `repeat` hides the function.
        const float phase = bobSpeed > 0 ? engine::repeat(bobTotal, bobSpeed) / bobSpeed : 0.0f;
        const Vec3 car = transform().position();
        // The body takes x and z from the car, while its world height is the bob alone: bobHeight
        // 0.2 and a curve value of 0.5 put it at 0.1.
        carBody->transform().set_position({car.x, bobHeight * bodyBob.evaluate(phase), car.z});
    }
}

Routine MovingCar::Route() {
    for (;;) {
        const uint64_t passBegan = Time::frame_count();
        // Tested anew on every pass, in this order: a level exists, its mode has left Waiting, the
        // first touch has come. A condition that already holds costs no frame.
        if (waitForInitialTouch) {
            while (!GameControl::CurrentLevel()) co_await NextFrame();
            while (GameControl::currentMode() == GameMode::Waiting) co_await NextFrame();
            while (!GameControl::InitialTouch()) co_await NextFrame();
        }
        // One waypoint makes no leg, so the car idles here for good: its triggers do not fire and
        // `passes` stays as it is.
        if (waypoints.size() < 2) {
            for (;;) {
                SpinWheels();
                co_await NextFrame();
            }
        }
        for (size_t i = 0; i < waypoints.size(); ++i) {
            const float moveDelay = waypoints[i].moveDelay;
            if (keepWheelsTurning) {
                for (float waited = 0; waited < moveDelay; waited += Time::delta()) {
                    SpinWheels();
                    co_await NextFrame();
                }
            } else if (moveDelay > 0) {
                co_await WaitSeconds{moveDelay};
            }
            // The route may have been edited during the wait.
            if (i >= waypoints.size()) break;
            const Waypoint& here = waypoints[i];
            Fire(here.triggerable, here.resetTrigger, here.triggerDelay);
            for (const PlayerTrigger& more : here.moreTriggers) Fire(more.triggerable, more.resetTrigger, more.triggerDelay);
            if (!here.node) continue;  // nowhere to go: the triggers fired, the car stays
            // Held in its own reference because the list may change while the leg is driven;
            // `here` is not used after the first suspension below.
            const Ref<SceneObject> node = here.node;
            if (i == 0) {
                // The first waypoint is a starting point, not a leg. For points A, B and C without
                // teleportToStartPoint, the first pass drives from where the car stands to B and
                // then C; each later pass jumps back to A first.
                if (firstLoop && !teleportToStartPoint) {
                    firstLoop = false;
                    continue;
                }
                firstLoop = false;
                transform().set_position(node->transform().position());
                // Faces the next node at once, so that the car does not swing round at the start
                // of the leg. Two nodes on one spot give no direction, and the rotation is then
                // kept.
                if (!disableRotation && waypoints.size() > 1 && waypoints[1].node) {
                    const Vec3 to = waypoints[1].node->transform().position() - transform().position();
                    if (sqr_length(to) > 1e-10f) transform().set_rotation(Quat::look_rotation(to));
                }
                continue;
            }
            const Vec3 to = node->transform().position() - transform().position();
            // The heading is fixed when the leg starts, whereas the position below follows the
            // node each frame, even if it moves.
            const Quat wanted = sqr_length(to) > 1e-10f ? Quat::look_rotation(to) : transform().rotation();
            // Every leg takes a frame at least: a route on one spot would otherwise repeat for ever
            // within a frame.
            do {
                if (!disableRotation)
                    transform().set_rotation(Quat::rotate_towards(transform().rotation(), wanted, rotationSpeed * Time::delta()));
                // The exact comparison that ends the loop relies on this step landing on the
                // node's position itself. A node that goes away also ends the leg.
                transform().set_position(move_towards(transform().position(), node->transform().position(), speed * Time::delta()));
                SpinWheels();
                co_await NextFrame();
            } while (node && transform().position() != node->transform().position());
        }
        ++passes;
        if (!repeat) co_return;
        // Also covers a first waypoint without a node, which is passed over before the flag is
        // cleared above.
        firstLoop = false;
        // A pass with no leg to drive (nodes unset) must still wait before it repeats.
        if (Time::frame_count() == passBegan) co_await NextFrame();
    }
}

}  // namespace zelk
