#pragma once
// An authored colour gradient: colour keys on 0..1 joined by straight blends, held past the ends.
#include <vector>

#include "engine/math/Color.h"
#include "engine/reflect/Reflect.h"

namespace zelk {

struct GradientKey {
    ZELK_RECORD(GradientKey)
    float time = 0;
    engine::Color color = engine::Color::white();
};

struct ColorGradient {
    ZELK_RECORD(ColorGradient)
    std::vector<GradientKey> keys;  // by time; white without keys

    engine::Color Evaluate(float t) const;
};

}  // namespace zelk
