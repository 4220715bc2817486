/*
 * Walks the player along a route, firing triggers at its stops, and turns the view on input within
 * the current route's yaw range. MoveRoute sets currentRoute, which Turn reads for its limits; the
 * RotateView methods differ in how they scale input and treat the range's edge. walkCount lets a
 * newer walk end an older one. The rescue plays the king's rant, tilts the camera, walks
 * rescueRoute and reports the level as won.
 */
#include "characters/PlayerCharacter.h"

#include <cmath>

#include "characters/AlienKing.h"
#include "characters/Triggerable.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/math/Scalar.h"
#include "engine/services/Log.h"
#include "game/GameControl.h"
#include "game/LevelControl.h"

namespace zelk {

using namespace engine;

void PlayerTrigger::reflect(Fields<PlayerTrigger>& f) {
    f.field("triggerable", &PlayerTrigger::triggerable)
        .field("triggerDelay", &PlayerTrigger::triggerDelay)
        .field("resetTrigger", &PlayerTrigger::resetTrigger);
}

void Waypoint::reflect(Fields<Waypoint>& f) {
    f.field("node", &Waypoint::node)
        .field("triggerable", &Waypoint::triggerable)
        .field("moreTriggers", &Waypoint::moreTriggers)
        .field("triggerDelay", &Waypoint::triggerDelay)
        .field("resetTrigger", &Waypoint::resetTrigger)
        .field("moveDelay", &Waypoint::moveDelay);
}

void Route::reflect(Fields<Route>& f) {
    f.field("waypoints", &Route::waypoints)
        .field("leftYRotationRange", &Route::leftYRotationRange)
        .field("rightYRotationRange", &Route::rightYRotationRange);
}

Vec3 Route::WaypointPos(int i) const {
    const Ref<SceneObject>& node = waypoints[static_cast<size_t>(i)].node;
    return node ? node->transform().position() : Vec3{};
}
Quat Route::WaypointRot(int i) const {
    const Ref<SceneObject>& node = waypoints[static_cast<size_t>(i)].node;
    return node ? node->transform().rotation() : Quat{};
}
Vec3 Route::WaypointForard(int i) const { return WaypointRot(i) * Vec3::forward(); }

bool Route::YawAllowed(float yaw) const {
    // A left edge above the right one means the range crosses 0: from 300 to 60, both 350 and 30
    // are allowed and 180 is not.
    if (leftYRotationRange <= rightYRotationRange) return yaw >= leftYRotationRange && yaw <= rightYRotationRange;
    return yaw >= leftYRotationRange || yaw <= rightYRotationRange;
}

float Route::ClampYaw(float yaw) const {
    if (YawAllowed(yaw)) return yaw;
    // Short-way distances also keep a non-wrapping range sane across the 0/360 seam.
    const float toLeft = std::fabs(delta_angle(yaw, leftYRotationRange));
    // For a range of 10 to 90, yaw 350 is 20 from the left edge and 100 from the right, so it
    // becomes 10.
    const float toRight = std::fabs(delta_angle(yaw, rightYRotationRange));
    return toLeft <= toRight ? leftYRotationRange : rightYRotationRange;
}

void PlayerCharacter::reflect(Fields<PlayerCharacter>& f) {
    f.field("moveSpeed", &PlayerCharacter::moveSpeed)
        .field("rotationSpeedPlayer", &PlayerCharacter::rotationSpeedPlayer)
        .field("noRotationLimit", &PlayerCharacter::noRotationLimit)
        .field("entryRoute", &PlayerCharacter::entryRoute)
        .field("rescueRoute", &PlayerCharacter::rescueRoute);
}
ZELK_REGISTER(PlayerCharacter)

void PlayerCharacter::start() {
    if (!entryRoute.waypoints.empty() && entryRoute.waypoints[0].node)
        transform().set_pose(entryRoute.WaypointPos(0), entryRoute.WaypointRot(0));
}

Routine PlayerCharacter::MoveRoute(const Route* routeToFollow) {
    // A route without stops is still a route: it becomes current and its yaw range holds.
    if (!routeToFollow) {
        Log::error("Route Error");
        GameControl::SubmitErrorToGA(ErrorSeverity::Error, "Route Error", object().name());
        co_return;
    }
    // A newer walk (the rescue during the entry walk) takes over the transform; this one ends.
    const int walk = ++walkCount;
    // Turn goes on reading this pointer after the walk ends, so the route must stay alive and in
    // place.
    currentRoute = routeToFollow;
    co_await NextFrame{};
    // Each wait in this routine is followed by this check, since a newer walk may have begun
    // meanwhile.
    if (walk != walkCount) co_return;
    Log::error("routeToFollow.waypoints.Length", routeToFollow->waypoints.size());
    for (size_t k = 0; k < routeToFollow->waypoints.size(); ++k) {
        const int i = static_cast<int>(k);
        const Waypoint& w = routeToFollow->waypoints[k];
        if (!w.node) {
            // Walking to the origin would be wrong: stand, but still fire the stop's triggers.
            Log::warning("Waypoint ", i, " has no node on ", to_string());
            GameControl::SubmitErrorToGA(ErrorSeverity::Warning, "Waypoint has no node", to_string());
        } else {
            const Quat target = routeToFollow->WaypointRot(i);
            const Quat from = transform().rotation();
            const float leg = distance(transform().position(), routeToFollow->WaypointPos(i));
            // The goal is read again each frame, so a moving node is followed. The loop ends only
            // on an exact match, which relies on move_towards returning the goal itself once
            // within one step.
            while (transform().position() != routeToFollow->WaypointPos(i)) {
                const Vec3 goal = routeToFollow->WaypointPos(i);
                transform().set_position(move_towards(transform().position(), goal, moveSpeed * Time::delta()));
                const float d = distance(transform().position(), goal);
                // Rotation follows the distance covered, not time: with a leg of 10 and 4 left,
                // smooth_step gets 0.6. A leg of 0 counts as done, which avoids dividing by zero.
                transform().set_rotation(Quat::lerp(from, target, smooth_step(0, 1, leg > 0 ? (leg - d) / leg : 1)));
                co_await NextFrame{};
                if (walk != walkCount) co_return;
            }
        }
        if (w.triggerable) {
            // The stop's own delay chooses for all its triggers. Above 0, each waits its own delay
            // in a separate routine, which goes on even if this walk is replaced; otherwise all
            // fire now, under the stop's resetTrigger.
            if (w.triggerDelay > 0) {
                start_routine(TriggerTriggerable(w.triggerable, w.resetTrigger, w.triggerDelay));
                for (const PlayerTrigger& more : w.moreTriggers)
                    if (more.triggerable)
                        start_routine(TriggerTriggerable(more.triggerable, more.resetTrigger, more.triggerDelay));
            } else {
                auto fire = [&](const Ref<Triggerable>& t) {
                    if (t) w.resetTrigger ? t->ResetTrigger() : t->Trigger();  // an earlier one may remove it
                };
                fire(w.triggerable);
                for (const PlayerTrigger& more : w.moreTriggers) fire(more.triggerable);
            }
        }
        // Sets the exact facing, also for a stop where the player already stands and the loop
        // above never ran.
        if (w.node) transform().set_rotation(routeToFollow->WaypointRot(i));
        if (w.moveDelay > 0) {
            co_await WaitSeconds{w.moveDelay};
            if (walk != walkCount) co_return;
        }
    }
}

Routine PlayerCharacter::TriggerTriggerable(Ref<Triggerable> triggerable, bool resetTrigger, float delay) {
    co_await WaitSeconds{delay};
    if (!triggerable) co_return;
    if (resetTrigger)
        triggerable->ResetTrigger();
    else
        triggerable->Trigger();
}

// Returns true only when clampToRange stopped the turn at an edge; a refused turn and a free one
// both return false.
bool PlayerCharacter::Turn(float factor, bool clampToRange, bool reportMissingRoute) {
    const float yaw = transform().rotation().to_euler().y;
    // The yaw is wrapped before the range test: 350 plus a step of 20 becomes 10.
    float candidate = repeat(yaw + rotationSpeedPlayer * clamp(factor, -1.0f, 1.0f) * Time::delta(), 360.0f);
    bool clamped = false;
    if (!noRotationLimit) {
        if (!currentRoute) {
            // Reported once: touch input calls this every frame of a drag.
            if (reportMissingRoute && !reportedMissingRoute) {
                reportedMissingRoute = true;
                GameControl::SubmitErrorToGA(ErrorSeverity::Error, "Current Route is null", object().name());
            }
        } else if (!currentRoute->YawAllowed(candidate)) {
            if (!clampToRange) return false;
            candidate = currentRoute->ClampYaw(candidate);
            clamped = true;
        }
    }
    // Only yaw is kept, so any pitch or roll left from a walk is dropped here.
    transform().set_rotation(Quat::euler(0, candidate, 0));
    return clamped;
}

void PlayerCharacter::RotateViewEdge(float xPercent, float threshold) {
    // Strength grows from the threshold towards the edge: with threshold 0.2, xPercent 0.9 gives
    // 0.5 and 0.05 gives -0.75.
    float offset = 0;
    if (xPercent > 1 - threshold)
        offset = xPercent - (1 - threshold);
    else if (xPercent < threshold)
        offset = -(threshold - xPercent);
    else
        return;
    if (!(threshold > 0)) return;
    Turn(offset / threshold, false, true);
}

void PlayerCharacter::RotateViewPan(float xPercent) {
    if (xPercent >= -0.1f && xPercent <= 0.1f) return;
    // Taking off the dead zone and dividing by what remains lets the turn start from zero: 0.55
    // gives 0.5 and 1 gives 1.
    Turn((xPercent > 0 ? xPercent - 0.1f : xPercent + 0.1f) / 0.9f, false, false);
}

bool PlayerCharacter::RotateViewKeyboard(float xPercent) { return Turn(xPercent, true, false); }

// The rescue route is a value, always set: one without stops still runs the rescue (the king's
// rant, the wait), and the level is won after it as after any rescue walk.
void PlayerCharacter::RescueAbductees() { start_routine(RescueAbducteesCR()); }

Routine PlayerCharacter::RescueAbducteesCR() {
    LevelControl* level = GameControl::CurrentLevel();
    if (level && level->alienKingScript) {
        Ref<AlienKing> king = level->alienKingScript;
        // Read before the rant, because the king may be gone when it ends.
        const float rescueDelay = king->rescueDelay;
        co_await king->Rant();
        co_await WaitSeconds{rescueDelay};
        if (Ref<SceneObject> rig = GameControl::activeCameraWrapper) {
            const Quat from = rig->transform().local_rotation();
            const Quat to = Quat::euler(12, 0, 0);
            float timer = 0;
            while (timer < 0.25f) {
                timer += Time::delta();
                // A rig removed between frames ends the tilt but not the rescue.
                if (!rig) break;
                rig->transform().set_local_rotation(Quat::lerp(from, to, 4 * timer));
                co_await NextFrame{};
            }
        }
    }
    // Starting this walk ends an entry walk still under way, through walkCount.
    co_await MoveRoute(&rescueRoute);
    co_await WaitSeconds{1.5f};
    GameControl::LevelOutcome(true);
}

}  // namespace zelk
