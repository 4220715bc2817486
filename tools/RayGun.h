#pragma once
// The ray gun. The level runtime aims it and asks it to fire; the laser itself comes with the tools.
#include "engine/math/Vec.h"
#include "engine/reflect/Reflect.h"

namespace zelk {

class RayGun : public engine::Behaviour {
public:
    ZELK_COMPONENT(RayGun)

    bool useNewLazers = true;

    // The laser will fill these in.
    void StartShooting(float distance, engine::Vec3 target);
    bool IsFiring() const { return firing; }
    engine::SceneObject* GetExplosion() { return nullptr; }
    void LazerAimChangedWhileFiring(float distance);

private:
    bool firing = false;
};

}  // namespace zelk
