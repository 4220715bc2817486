/*
 * Runs a pod's release as one timed sequence: it waits half a second, rescues the abductee,
 * shrinks the fluid to its drained scale, plays a sound and then swings the door. Trigger does the
 * set-up itself when it comes before start, and a flag makes the later call return at once. The
 * sequence is a coroutine that moves one step a frame, so the door starts only after the drain has
 * ended. An unset abductee, fluid or door skips its own part and leaves the timing unchanged.
 */
#include "characters/AlienPod.h"

#include "characters/Abductee.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/math/Scalar.h"
#include "engine/services/Log.h"
#include "presentation/AudioManager.h"

namespace zelk {

using namespace engine;

void AlienPod::reflect(Fields<AlienPod>& f) {
    f.base<Triggerable>()
        .field("abductee", &AlienPod::abductee)
        .field("door", &AlienPod::door)
        .field("fluid", &AlienPod::fluid)
        .state("drainTime", &AlienPod::drainTime)
        .state("doorOpenTime", &AlienPod::doorOpenTime)
        .state("drainedScale", &AlienPod::drainedScale)
        .state("doorClosedEuler", &AlienPod::doorClosedEuler)
        .state("doorOpenEuler", &AlienPod::doorOpenEuler)
        .state("doorClosedRotation", &AlienPod::doorClosedRotation)
        .state("doorOpenRotation", &AlienPod::doorOpenRotation)
        .state("releases", &AlienPod::releases)
        .state("setUp", &AlienPod::setUp)
        .check([](const AlienPod& pod, std::vector<CheckProblem>& problems) {
            if (!pod.door) problems.push_back({"door", "not set"});
            if (!pod.fluid) problems.push_back({"fluid", "not set"});
        });
}
ZELK_REGISTER(AlienPod)

Quat AlienPod::DoorRotation(Vec3 closedEuler, Vec3 openEuler, float t) {
    // Blends the angles before building the rotation: with the default angles, t = 0.5 gives (90,
    // 0, 90).
    return Quat::euler(lerp(closedEuler, openEuler, t));
}

void AlienPod::SetUp() {
    if (setUp) return;
    setUp = true;
    if (!abductee) {
        abductee = object().get_component_in_children<Abductee>(true);
        if (!abductee) Log::warning("No abductee found ", object().name());
        else Log::info("Abductee had to be found ", object().name());
    }
    doorClosedRotation = Quat::euler(doorClosedEuler);
    doorOpenRotation = Quat::euler(doorOpenEuler);
}

void AlienPod::Trigger() {
    SetUp();  // fired before its first frame
    // An inactive pod is still set up, but starts no release and leaves the count as it was.
    if (object().active_in_hierarchy()) start_routine(Release());
}

Routine AlienPod::Release() {
    ++releases;
    co_await WaitSeconds{0.5f};
    if (abductee) abductee->Rescue();
    for (float timer = 0; timer < drainTime;) {
        timer += Time::delta();
        if (fluid) fluid->transform().set_local_scale(lerp(Vec3{1, 1, 1}, drainedScale, timer / drainTime));
        co_await NextFrame();
    }
    // Sets the exact end value, since the last step can run past drainTime. With a drainTime of
    // zero the loop is skipped, so nothing is divided by zero and the fluid jumps straight here.
    if (fluid) fluid->transform().set_local_scale(drainedScale);
    if (AudioManager::inst) AudioManager::PlaySingleSound(AudioManager::inst->alienDoorOpenSFX, false);
    for (float timer = 0; timer < doorOpenTime;) {
        timer += Time::delta();
        if (door) door->transform().set_local_rotation(DoorRotation(doorClosedEuler, doorOpenEuler, timer / doorOpenTime));
        co_await NextFrame();
    }
    if (door) door->transform().set_local_rotation(doorOpenRotation);
}

}  // namespace zelk
