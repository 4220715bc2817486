#pragma once
// Named easing functions on 0..1: each maps 0 to 0 and 1 to 1 (the Back ones overshoot between).
#include "engine/reflect/Reflect.h"

namespace engine {

enum class Ease {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InSine, OutSine, InOutSine,
    InBack, OutBack,
};
ZELK_ENUM(Ease, Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, InSine, OutSine, InOutSine,
          InBack, OutBack)

// t is clamped to [0, 1].
float eased(Ease ease, float t);

}  // namespace engine
