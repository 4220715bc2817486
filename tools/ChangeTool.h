#pragma once
// The tool changer: swaps the scanner and the ray gun. Its swap animation comes with the tools;
// until then a swap takes its half second and does nothing else.
#include "engine/reflect/Reflect.h"

namespace zelk {

class ChangeTool : public engine::Behaviour {
public:
    ZELK_COMPONENT(ChangeTool)

    float swapTime = 0.5f;

    engine::Routine SwapTools(bool scanOut);
    void HideAll();
};

}  // namespace zelk
