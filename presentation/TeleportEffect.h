#pragma once
// A beam of rings rising to a glowing centre; the object switches itself off when the beam is done.
#include <vector>

#include "engine/core/Routine.h"
#include "engine/math/Curve.h"
#include "engine/math/Vec.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Light.h"

namespace zelk {

class TeleportEffect : public engine::Behaviour {
public:
    ZELK_COMPONENT(TeleportEffect)

    std::vector<engine::Ref<engine::SceneObject>> teleportRings;
    std::vector<engine::Vec3> ringHeights;  // each ring's target local position
    engine::Vec3 centerHeight{0, 1.5f, 0};
    engine::Vec3 ringStart{0, 10, 0};
    engine::Ref<engine::SceneObject> teleportGlowObj;
    engine::Ref<engine::Light> glowLight;
    float teleportTime = 1.2f;
    engine::Curve ringHeightOverTime;
    engine::Curve ringScaleCurvebyHeight;
    engine::Curve glowScaleCurveOverTime;

protected:
    void on_enable() override;
    void update() override;

private:
    engine::Routine SoundCR();

    float startTime = 0;
    bool saidRing_ = false;
    bool saidHeights_ = false;
    bool saidStart_ = false;
};

}  // namespace zelk
