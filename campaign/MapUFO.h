#pragma once
// A UFO hovering over a campaign-map district until the district's liberation shoots it down.
#include "engine/core/Routine.h"
#include "engine/math/Curve.h"
#include "engine/math/Vec.h"
#include "engine/reflect/Reflect.h"

namespace zelk {

class MapUFO : public engine::Behaviour {
public:
    ZELK_COMPONENT(MapUFO)

    static constexpr float kDestroyDelay = 0.48f;  // after the explosion starts

    engine::Ref<engine::SceneObject> deathParticles;
    float wobbleHeight = 0.1f;
    float wobbleTime = 1;
    engine::Curve wobbleCurve;

    void ShootDownUFO(float wait);

    bool is_dead() const { return dead; }

protected:
    void on_enable() override;
    void on_disable() override;
    void start() override;
    void update() override;

private:
    engine::Routine ScaleIn();
    engine::Routine ShootDown(float wait);

    engine::Vec3 ufoLocalScale{1, 1, 1};
    float ufoScaleInTime = 0.5f;
    bool ufoScaling = false;
    engine::Vec3 wobble0, wobble1;
    float timer = 0;
    bool dead = false;
    engine::RoutineHandle scaleIn;
};

}  // namespace zelk
