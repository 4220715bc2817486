#pragma once
// A UFO's light that wobbles in place, range, intensity and colour while aliens remain, and fades
// out for good once the last one is zapped.
#include "engine/core/Routine.h"
#include "engine/math/Vec.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Light.h"
#include "presentation/ColorGradient.h"

namespace zelk {

class UFOLightJiggle : public engine::Behaviour {
public:
    ZELK_COMPONENT(UFOLightJiggle)

    engine::Vec2 rangeRange;
    engine::Vec2 intensityRange;
    engine::Vec2 changeEvery{0.1f, 0.2f};  // seconds per cycle
    ColorGradient colorRange;
    float wobbleRange = 0;  // distance

protected:
    void start() override;

private:
    engine::Routine StartCR();
    engine::Routine LightCR();

    engine::Ref<engine::Light> myLight;
    engine::Vec3 startPosition;
};

}  // namespace zelk
