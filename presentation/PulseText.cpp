/*
 * Takes the label's colour at start as one end of the pulse and the same colour with zero alpha as
 * the other, then blends between them along pulseCurve.
 */
#include "presentation/PulseText.h"

#include "engine/core/Time.h"
#include "engine/math/Scalar.h"

namespace zelk {

using namespace engine;

void PulseText::reflect(Fields<PulseText>& f) {
    f.field("text", &PulseText::text)
        .field("pulseTime", &PulseText::pulseTime)
        .field("pulseCurve", &PulseText::pulseCurve)
        .state("totalTime", &PulseText::totalTime)
        .state("colorA", &PulseText::colorA)
        .state("colorB", &PulseText::colorB);
}
ZELK_REGISTER(PulseText)

void PulseText::start() {
    if (!text) return;
    colorA = text->color;
    colorB = colorA;
    colorB.a = 0;
}

void PulseText::update() {
    totalTime += Time::delta();
    if (!text) return;
    // A zero pulse time would make the colour NaN.
    const float phase = pulseTime > 0 ? totalTime / pulseTime : 0.0f;
    // Written from the two stored ends every frame, so a colour given to the label after start is
    // overwritten.
    text->color = lerp(colorA, colorB, clamp01(pulseCurve.evaluate(phase)));
}

}  // namespace zelk
