#pragma once
// Shakes the level camera; a reset shakes it as well.
#include "characters/Triggerable.h"

namespace zelk {

class TriggerCameraShake : public Triggerable {
public:
    ZELK_COMPONENT(TriggerCameraShake)

    float shakeTime = 0.25f;

    void Trigger() override;
    void ResetTrigger() override { Trigger(); }
};

}  // namespace zelk
