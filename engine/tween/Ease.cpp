/*
 * Turns a time fraction into an eased fraction with plain formulas and no stored state, so the
 * same input gives the same result.
 */
#include "engine/tween/Ease.h"

#include <cmath>

#include "engine/math/Scalar.h"

namespace engine {

float eased(Ease ease, float t) {
    t = clamp01(t);
    constexpr float back = 1.70158f;  // about a tenth of overshoot
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
        // The halves meet at 0.5, and each mirrors the other: t 0.25 gives 0.125, t 0.75 gives
        // 0.875.
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1 - (1 - t) * (1 - t) * (1 - t);
        case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - 4 * (1 - t) * (1 - t) * (1 - t);
        case Ease::InSine: return 1 - std::cos(t * kPi * 0.5f);
        case Ease::OutSine: return std::sin(t * kPi * 0.5f);
        case Ease::InOutSine: return 0.5f * (1 - std::cos(t * kPi));
        case Ease::InBack: return t * t * ((back + 1) * t - back);
        case Ease::OutBack: {
            // u runs from -1 to 0, so t 0 gives 1 - (back + 1) + back = 0.
            const float u = t - 1;
            return 1 + u * u * ((back + 1) * u + back);
        }
    }
    // Reached only by a value outside the enumerators, which then eases linearly.
    return t;
}

}  // namespace engine
