#pragma once
// A 3D label whose colour pulses between its own colour and transparent for as long as it exists.
#include "engine/math/Color.h"
#include "engine/math/Curve.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/WorldText.h"

namespace zelk {

class PulseText : public engine::Behaviour {
public:
    ZELK_COMPONENT(PulseText)

    engine::Ref<engine::WorldText> text;
    float pulseTime = 1;       // seconds of curve time 0..1
    engine::Curve pulseCurve;  // 0 own colour, 1 transparent; expected to repeat beyond 1

protected:
    void start() override;
    void update() override;

private:
    float totalTime = 0;
    engine::Color colorA;
    engine::Color colorB;
};

}  // namespace zelk
