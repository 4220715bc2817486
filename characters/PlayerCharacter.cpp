#include "characters/PlayerCharacter.h"

#include "characters/Triggerable.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/math/Scalar.h"
#include "engine/services/Log.h"
#include "game/GameControl.h"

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
    if (!routeToFollow || routeToFollow->waypoints.empty()) {
        Log::error("Route Error");
        GameControl::SubmitErrorToGA(ErrorSeverity::Error, "Route Error", object().name());
        co_return;
    }
    currentRoute = routeToFollow;
    co_await NextFrame{};
    Log::error("routeToFollow.waypoints.Length", routeToFollow->waypoints.size());
    for (size_t k = 0; k < routeToFollow->waypoints.size(); ++k) {
        const int i = static_cast<int>(k);
        const Waypoint& w = routeToFollow->waypoints[k];
        const Quat target = routeToFollow->WaypointRot(i);
        const Quat from = transform().rotation();
        const float leg = distance(transform().position(), routeToFollow->WaypointPos(i));
        while (transform().position() != routeToFollow->WaypointPos(i)) {
            const Vec3 goal = routeToFollow->WaypointPos(i);
            transform().set_position(move_towards(transform().position(), goal, moveSpeed * Time::delta()));
            const float d = distance(transform().position(), goal);
            transform().set_rotation(Quat::lerp(from, target, smooth_step(0, 1, leg > 0 ? (leg - d) / leg : 1)));
            co_await NextFrame{};
        }
        if (w.triggerable) {
            if (w.triggerDelay > 0) {
                start_routine(TriggerTriggerable(w.triggerable, w.resetTrigger, w.triggerDelay));
                for (const PlayerTrigger& more : w.moreTriggers)
                    if (more.triggerable)
                        start_routine(TriggerTriggerable(more.triggerable, more.resetTrigger, more.triggerDelay));
            } else {
                auto fire = [&](Triggerable& t) { w.resetTrigger ? t.ResetTrigger() : t.Trigger(); };
                fire(*w.triggerable);
                for (const PlayerTrigger& more : w.moreTriggers)
                    if (more.triggerable) fire(*more.triggerable);
            }
        }
        transform().set_rotation(routeToFollow->WaypointRot(i));
        if (w.moveDelay > 0) co_await WaitSeconds{w.moveDelay};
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

// The rescue walk comes with the abductees; without a rescue route the level is won at once.
void PlayerCharacter::RescueAbductees() {
    if (rescueRoute.waypoints.empty()) GameControl::LevelOutcome(true);
}

}  // namespace zelk
