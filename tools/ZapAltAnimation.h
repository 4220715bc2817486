#pragma once
// A zap effect: an endless random scale jiggle of a zapped body, until the body is destroyed.
#include "engine/math/Curve.h"
#include "engine/math/Vec.h"
#include "engine/reflect/Reflect.h"

namespace zelk {

class ZapAltAnimation : public engine::Behaviour {
public:
    ZELK_COMPONENT(ZapAltAnimation)

    engine::Vec2 zapMultiplier{1.1f, 0.9f};  // range of the per-axis scale factors
    engine::Vec2 lerpRange{0.1f, 0.2f};      // range of seconds per jiggle
    engine::Curve zapCurve = engine::Curve::linear(0, 0, 1, 1);

    // Starts one more jiggle routine; concurrent ones all write the scale.
    void Animate();

private:
    engine::Routine Jiggle();
};

}  // namespace zelk
