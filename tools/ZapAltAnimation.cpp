/*
 * Animate starts a coroutine that eases the local scale from one random target to the next, one
 * step per frame. Targets are multiples of the scale read once when the routine begins, so sizes
 * do not drift from cycle to cycle.
 */
#include "tools/ZapAltAnimation.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Random.h"

namespace zelk {

using namespace engine;

void ZapAltAnimation::reflect(Fields<ZapAltAnimation>& f) {
    f.field("zapMultiplier", &ZapAltAnimation::zapMultiplier)
        .field("lerpRange", &ZapAltAnimation::lerpRange)
        .field("zapCurve", &ZapAltAnimation::zapCurve);
}
ZELK_REGISTER(ZapAltAnimation)

void ZapAltAnimation::Animate() { start_routine(Jiggle()); }

Routine ZapAltAnimation::Jiggle() {
    const Vec3 rest = transform().local_scale();
    Vec3 previous = rest;
    for (;;) {
        const float cycle = Random::range(lerpRange.x, lerpRange.y);
        const Vec3 next{rest.x * Random::range(zapMultiplier.x, zapMultiplier.y),
                        rest.y * Random::range(zapMultiplier.x, zapMultiplier.y),
                        rest.z * Random::range(zapMultiplier.x, zapMultiplier.y)};
        float elapsed = 0;
        // At least one frame per cycle, so a zero cycle time cannot spin without waiting.
        do {
            elapsed += Time::delta();
            // A cycle of 0.1 with 0.05 elapsed reads the curve at 0.5; a zero cycle reads it at 1
            // instead of dividing by zero.
            const float b = zapCurve.evaluate(cycle > 0 ? elapsed / cycle : 1.0f);
            transform().set_local_scale(lerp_unclamped(previous, next, b));
            co_await NextFrame{};
        } while (elapsed < cycle);
        // The next cycle starts from the target, not from the scale last written.
        previous = next;
    }
}

}  // namespace zelk
