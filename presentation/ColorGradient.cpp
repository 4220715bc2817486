/*
 * Finds the first key at or after t and blends to it from the key before, so the keys must be
 * stored in rising time order.
 */
#include "presentation/ColorGradient.h"

#include "engine/math/Scalar.h"

namespace zelk {

using namespace engine;

void GradientKey::reflect(Fields<GradientKey>& f) {
    f.field("time", &GradientKey::time).field("color", &GradientKey::color);
}
ZELK_REGISTER(GradientKey)

void ColorGradient::reflect(Fields<ColorGradient>& f) { f.field("keys", &ColorGradient::keys); }
ZELK_REGISTER(ColorGradient)

Color ColorGradient::Evaluate(float t) const {
    if (keys.empty()) return Color::white();
    // Written as a negation so that a NaN t also gets the first key's colour.
    if (!(t > keys.front().time)) return keys.front().color;
    for (size_t i = 1; i < keys.size(); ++i) {
        const GradientKey& a = keys[i - 1];
        const GradientKey& b = keys[i];
        if (t <= b.time) return lerp(a.color, b.color, inverse_lerp(a.time, b.time, t));
    }
    return keys.back().color;
}

}  // namespace zelk
