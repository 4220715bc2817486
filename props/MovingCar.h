#pragma once
// A car that drives along its waypoints, firing level triggers on the way, spinning its wheels and
// bobbing its body; it may repeat its route.
#include <vector>

#include "characters/PlayerCharacter.h"
#include "engine/math/Curve.h"

namespace zelk {

class MovingCar : public engine::Behaviour {
public:
    ZELK_COMPONENT(MovingCar)

    // Degrees a wheel turns per unit driven.
    static constexpr float kWheelDegreesPerUnit = 114.65f;

    float speed = 6;
    float rotationSpeed = 360;
    bool repeat = false;
    bool waitForInitialTouch = false;
    bool teleportToStartPoint = false;
    bool disableRotation = false;
    bool keepWheelsTurning = false;
    engine::Ref<engine::SceneObject> carBody;
    std::vector<engine::Ref<engine::SceneObject>> wheels{4};
    float bobHeight = 0;
    float bobSpeed = 1;
    engine::Curve bodyBob;
    float bobTotal = 0;
    std::vector<Waypoint> waypoints;
    bool firstLoop = false;
    int passes = 0;  // routes finished

protected:
    void start() override;

private:
    engine::Routine Route();
    void SpinWheels();
    static void Fire(const engine::Ref<Triggerable>& triggerable, bool reset, float delay);
};

}  // namespace zelk
