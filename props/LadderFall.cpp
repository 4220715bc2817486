/*
 * Topples a ladder by turning it from its starting rotation to a target one along a curve. One
 * routine, begun in start, waits for the holder, plays the fall and calls FireTrigger once on the
 * way or at the end. `fallen` is set last, when both the turn and the trigger are done.
 */
#include "props/LadderFall.h"

#include "characters/Character.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/math/Scalar.h"

namespace zelk {

using namespace engine;

void LadderFall::reflect(Fields<LadderFall>& f) {
    f.field("ladderHoldingCharacter", &LadderFall::ladderHoldingCharacter)
        .field("targetRotationVector", &LadderFall::targetRotationVector)
        .field("fallTime", &LadderFall::fallTime)
        .field("triggerTime", &LadderFall::triggerTime)
        .field("fallCurve", &LadderFall::fallCurve)
        .field("fallCharacterTrigger", &LadderFall::fallCharacterTrigger)
        .state("startRotation", &LadderFall::startRotation)
        .state("targetRotation", &LadderFall::targetRotation)
        .state("triggered", &LadderFall::triggered)
        .state("fallen", &LadderFall::fallen);
}
ZELK_REGISTER(LadderFall)

void LadderFall::start() {
    startRotation = transform().rotation();
    targetRotation = Quat::euler(targetRotationVector);
    // With no holder assigned the wait ends at once, so the ladder falls straight away.
    start_routine(Fall());
}

void LadderFall::FireTrigger() {
    triggered = true;
    if (!fallCharacterTrigger) return;
    // Detached before it is triggered, so that an object parented to the ladder stops turning with
    // it.
    fallCharacterTrigger->object().set_parent(nullptr);
    fallCharacterTrigger->Trigger();
}

Routine LadderFall::Fall() {
    while (ladderHoldingCharacter && !ladderHoldingCharacter->IsDead()) co_await NextFrame();
    float timer = 0;
    triggered = false;
    while (timer < fallTime) {
        timer += Time::delta();
        // With the defaults this fires half way through the fall. A triggerTime beyond the fall's
        // end is caught by the check after the loop.
        if (!triggered && timer >= triggerTime) FireTrigger();
        transform().set_rotation(Quat::lerp(startRotation, targetRotation, fallCurve.evaluate(clamp01(timer / fallTime))));
        co_await NextFrame();
    }
    // A fall time of zero topples at once.
    if (!(fallTime > 0)) transform().set_rotation(Quat::lerp(startRotation, targetRotation, fallCurve.evaluate(1)));
    if (!triggered) FireTrigger();
    fallen = true;
}

}  // namespace zelk
