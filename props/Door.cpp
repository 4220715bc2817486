/*
 * Moves several kinds of door between a closed and an open pose with one shared motion. Trigger
 * and ResetTrigger set the wanted state and start the routine unless it is running; the routine
 * moves `timer` between 0 and Duration and hands Apply a fraction from 0 to 1. Each kind turns
 * that fraction into a rotation, scale or position. The closed pose has to be recorded before the
 * first motion, which is why both calls record it first.
 */
#include "props/Door.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/external/Haptics.h"
#include "engine/external/Services.h"
#include "engine/math/Scalar.h"
#include "presentation/AudioManager.h"

namespace zelk {

using namespace engine;

void DoorMotion::reflect(Fields<DoorMotion>& f) {
    f.base<Triggerable>()
        .state("trigger", &DoorMotion::trigger)
        .state("running", &DoorMotion::running)
        .state("timer", &DoorMotion::timer)
        .state("startRecorded", &DoorMotion::startRecorded);
}
ZELK_REGISTER(DoorMotion)

void DoorMotion::RecordStart() {
    // Reached from start and from both trigger calls. Without the flag, a start that comes after
    // an early trigger could record a door already on its way as the closed pose.
    if (startRecorded) return;
    startRecorded = true;
    RecordClosed();
}

void DoorMotion::Trigger() {
    RecordStart();
    trigger = true;
    // OpenSound reads through AudioManager::inst, so it must not be called before this check.
    // Sound and haptics go with every Trigger, even on a door already open; ResetTrigger has
    // neither.
    if (AudioManager::inst) AudioManager::PlaySingleSound(OpenSound(), false);
    Services::haptics().light();
    StartMotion();
}

void DoorMotion::ResetTrigger() {
    RecordStart();
    trigger = false;
    StartMotion();
}

// Within a microsecond counts as there, so sums of frame times do not cost an extra frame.
bool DoorMotion::Opening() const { return trigger ? timer < Duration() - 1e-6f : timer > 1e-6f; }

void DoorMotion::StartMotion() {
    // A routine needs an active object; an inactive door only takes the wanted state.
    if (!running && object().active_in_hierarchy()) start_routine(Motion());
}

Routine DoorMotion::Motion() {
    running = true;
    while (Opening()) {
        // Reversing keeps the timer: a door with Duration 0.5 told to close at 0.3 needs about 0.3
        // seconds to shut, not the full half second.
        timer += trigger ? Time::delta() : -Time::delta();
        const float d = Duration();
        // A frame can carry the timer past either end, hence the clamp. A Duration of 0 cannot be
        // divided by and gives the end pose instead.
        Apply(d > 0 ? clamp01(timer / d) : (trigger ? 1.0f : 0.0f));
        co_await NextFrame();
    }
    // Drops any overshoot, so that the next motion starts from an exact end. With a Duration of 0
    // an opening skips the loop and the door takes its pose here.
    timer = trigger ? Duration() : 0;
    Apply(trigger ? 1.0f : 0.0f);
    running = false;
}

// Door

void Door::reflect(Fields<Door>& f) {
    f.base<DoorMotion>()
        .field("triggerEuler", &Door::triggerEuler)
        .state("triggerRotation", &Door::triggerRotation)
        .state("resetRotation", &Door::resetRotation)
        .field("rotationTime", &Door::rotationTime);
}
ZELK_REGISTER(Door)

AudioClipInfo* Door::OpenSound() const { return &AudioManager::inst->doorOpenSFX; }

void Door::RecordClosed() {
    resetRotation = transform().rotation();
    // The angles are the open rotation itself, not a turn added to the closed one.
    triggerRotation = Quat::euler(triggerEuler);
}

void Door::Apply(float t) { transform().set_rotation(Quat::lerp(resetRotation, triggerRotation, t)); }

// DoorSphincter

void DoorSphincter::reflect(Fields<DoorSphincter>& f) {
    f.base<DoorMotion>()
        .field("openTime", &DoorSphincter::openTime)
        .field("closedScale", &DoorSphincter::closedScale)
        .field("openScale", &DoorSphincter::openScale)
        .field("doors", &DoorSphincter::doors);
}
ZELK_REGISTER(DoorSphincter)

AudioClipInfo* DoorSphincter::OpenSound() const { return &AudioManager::inst->alienDoorOpenSFX; }

// Both scales are set values, so there is no pose to record. With the defaults, half way gives
// each leaf a scale of (0.5, 1, 1).
void DoorSphincter::Apply(float t) {
    for (const Ref<SceneObject>& leaf : doors)
        if (leaf) leaf->transform().set_local_scale(lerp(closedScale, openScale, t));
}

// DoorsElevator

void DoorsElevator::reflect(Fields<DoorsElevator>& f) {
    f.base<DoorMotion>()
        .field("openTime", &DoorsElevator::openTime)
        .field("doors", &DoorsElevator::doors)
        .field("openPosition", &DoorsElevator::openPosition)
        .state("closedPositions", &DoorsElevator::closedPositions)
        .state("openPositions", &DoorsElevator::openPositions);
}
ZELK_REGISTER(DoorsElevator)

AudioClipInfo* DoorsElevator::OpenSound() const { return &AudioManager::inst->doorOpenSFX; }

void DoorsElevator::RecordClosed() {
    // The two lists go in step; a leaf without an offset, or an offset without a leaf, stays put.
    const size_t n = std::min(doors.size(), openPosition.size());
    // Sized in full before the loop, so that an unset leaf leaves a gap and the later entries keep
    // their index.
    closedPositions.assign(n, Vec3{});
    openPositions.assign(n, Vec3{});
    for (size_t i = 0; i < n; ++i) {
        if (!doors[i]) continue;
        const Transform& t = doors[i]->transform();
        closedPositions[i] = t.position();
        // The offset is turned by the leaf's own rotation: a leaf turned half round the y axis
        // with offset (1.1, 0, 0) slides 1.1 towards negative world x.
        openPositions[i] = t.position() + t.rotation() * openPosition[i];
    }
}

void DoorsElevator::Apply(float t) {
    // The recorded lists limit the count too, as leaves added after the recording have no
    // positions to move between.
    const size_t n = std::min({doors.size(), closedPositions.size(), openPositions.size()});
    for (size_t i = 0; i < n; ++i)
        if (doors[i]) doors[i]->transform().set_position(lerp(closedPositions[i], openPositions[i], t));
}

// GameshowDoor

void GameshowDoor::reflect(Fields<GameshowDoor>& f) {
    f.base<DoorMotion>()
        .field("openTime", &GameshowDoor::openTime)
        .field("openPosition", &GameshowDoor::openPosition)
        .state("closedWorldPosition", &GameshowDoor::closedWorldPosition)
        .state("openWorldPosition", &GameshowDoor::openWorldPosition);
}
ZELK_REGISTER(GameshowDoor)

AudioClipInfo* GameshowDoor::OpenSound() const { return &AudioManager::inst->alienDoorOpenSFX; }

void GameshowDoor::RecordClosed() {
    closedWorldPosition = transform().position();
    // Added along the world axes whatever the door's rotation. With the default offset, a door at
    // height 3 ends at 0.5.
    openWorldPosition = closedWorldPosition + openPosition;
}

void GameshowDoor::Apply(float t) { transform().set_position(lerp(closedWorldPosition, openWorldPosition, t)); }

}  // namespace zelk
