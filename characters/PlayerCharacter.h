#pragma once
// The player's own position in a level: the camera rig rides on it. It walks routes from waypoint
// to waypoint, firing triggerables on arrival.
#include <vector>

#include "engine/math/Quat.h"
#include "engine/math/Vec.h"
#include "engine/reflect/Reflect.h"

namespace zelk {

class Triggerable;

struct PlayerTrigger {
    ZELK_RECORD(PlayerTrigger)
    engine::Ref<Triggerable> triggerable;
    float triggerDelay = 0;
    bool resetTrigger = false;
};

struct Waypoint {
    ZELK_RECORD(Waypoint)
    engine::Ref<engine::SceneObject> node;
    engine::Ref<Triggerable> triggerable;
    std::vector<PlayerTrigger> moreTriggers;
    float triggerDelay = 0;
    bool resetTrigger = false;
    float moveDelay = 0;
};

struct Route {
    ZELK_RECORD(Route)
    std::vector<Waypoint> waypoints;
    float leftYRotationRange = 0;
    float rightYRotationRange = 0;

    engine::Vec3 WaypointPos(int i) const;
    engine::Quat WaypointRot(int i) const;
    engine::Vec3 WaypointForard(int i) const;
    float RotationMax(bool right) const { return right ? rightYRotationRange : leftYRotationRange; }
    // Whether a yaw in [0, 360) lies in the allowed range; left > right wraps through 0.
    bool YawAllowed(float yaw) const;
    // The nearer range edge, measured the short way round.
    float ClampYaw(float yaw) const;
};

class PlayerCharacter : public engine::Behaviour {
public:
    ZELK_COMPONENT(PlayerCharacter)

    float moveSpeed = 5;
    float rotationSpeedPlayer = 180;
    bool noRotationLimit = false;
    Route entryRoute;
    Route rescueRoute;

    engine::Routine MoveRoute(const Route* routeToFollow);
    engine::Routine TriggerTriggerable(engine::Ref<Triggerable> triggerable, bool resetTrigger, float delay);
    void RescueAbductees();
    engine::Routine RescueAbducteesCR();

    // Touch turning: a finger near a screen edge (xPercent 0..1 across the screen) or a signed drag
    // fraction. A turn that would leave the route's yaw range is refused for the frame.
    void RotateViewEdge(float xPercent, float threshold);
    void RotateViewPan(float xPercent);
    // Axis turning that clamps to the range instead; returns whether it clamped.
    bool RotateViewKeyboard(float xPercent);

    const Route* current_route() const { return currentRoute; }

protected:
    void start() override;

private:
    // Turns by factor × rotationSpeedPlayer × frame time; refuses or clamps outside the range.
    bool Turn(float factor, bool clampToRange, bool reportMissingRoute);

    const Route* currentRoute = nullptr;  // one of this component's own routes
    bool reportedMissingRoute = false;
    int walkCount = 0;  // walks started so far: only the latest one moves the player
};

}  // namespace zelk
