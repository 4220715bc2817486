/*
 * Moves the character from waypoint to waypoint a little each frame, then optionally turns it to
 * the last waypoint's rotation and restores its start animation. Position and rotation are written
 * straight to the transform, scaled by frame time. Both loops do nothing while the character is
 * not ready and carry on from the same place afterwards.
 */
#include "characters/SAMoveWaypoints.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace zelk {

using namespace engine;

void SAMoveWaypoints::reflect(Fields<SAMoveWaypoints>& f) {
    f.base<ScriptedAction>()
        .field("useStartAnimationAfterMove", &SAMoveWaypoints::useStartAnimationAfterMove)
        .field("matchFinalRotation", &SAMoveWaypoints::matchFinalRotation)
        .field("moveSpeed", &SAMoveWaypoints::moveSpeed)
        .field("rotationSpeed", &SAMoveWaypoints::rotationSpeed)
        .field("waypoints", &SAMoveWaypoints::waypoints)
        .field("movementAnim", &SAMoveWaypoints::movementAnim)
        .field("showDebugGizmos", &SAMoveWaypoints::showDebugGizmos);
}
ZELK_REGISTER(SAMoveWaypoints)

Routine SAMoveWaypoints::RunScriptedAction(Ref<Character> inCharacter) {
    co_await WaitSeconds{startDelay};
    // An empty path ends here, before the readiness wait and before any animation is changed.
    if (waypoints.empty()) co_return;
    while (!CheckCharacterReady(inCharacter.get())) co_await NextFrame{};

    // A negative speed would walk away from the waypoint for ever; it stands still instead.
    const float speed = std::max(moveSpeed, 0.0f);
    const float turn = std::max(rotationSpeed, 0.0f);
    Character& c = *inCharacter;
    Transform& t = c.transform();
    c.SetAnim(movementAnim);
    c.SetAnimSpeed(speed);

    Ref<SceneObject> last;
    for (size_t i = 0; i < waypoints.size(); ++i) {
        const Ref<SceneObject> waypoint = waypoints[i];
        // Unset entries are skipped, so last ends up as the final waypoint that was set.
        if (!waypoint) continue;
        last = waypoint;
        const Vec3 target = waypoint->transform().position();
        const Vec3 here = t.position();
        const Vec3 flat{target.x - here.x, 0, target.z - here.z};
        // Straight above or below: no way to face, so keep the current facing.
        const Quat heading = flat == Vec3{} ? t.rotation() : Quat::look_rotation(flat);
        // The waypoint's position is read again each frame, so a moving one is followed, while
        // heading stays as worked out at the start of the leg. A waypoint at the current position
        // costs no frame.
        while (waypoint && t.position() != waypoint->transform().position()) {
            const float dt = Time::delta();
            t.set_rotation(Quat::rotate_towards(t.rotation(), heading, turn * dt));
            // At speed 4 and a frame of 0.02 s this step covers at most 0.08 units.
            t.set_position(move_towards(t.position(), waypoint->transform().position(), speed * dt));
            co_await NextFrame{};
            if (!CheckCharacterReady(&c)) {
                while (!CheckCharacterReady(&c)) co_await NextFrame{};
                c.SetAnim(Character::Anim::Movement);
            }
        }
    }

    if (matchFinalRotation)
        while (last && t.rotation() != last->transform().rotation()) {
            if (CheckCharacterReady(&c))
                t.set_rotation(Quat::rotate_towards(t.rotation(), last->transform().rotation(), turn * Time::delta()));
            co_await NextFrame{};
        }
    if (useStartAnimationAfterMove) c.SetAnim(c.startAnim);
}

}  // namespace zelk
