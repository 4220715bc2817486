#pragma once
// Blows its own object up: explosions at once, then after a wait a bang, a shake and removal.
#include <vector>

#include "characters/Triggerable.h"

namespace zelk {

class TriggerDestruction : public Triggerable {
public:
    ZELK_COMPONENT(TriggerDestruction)

    std::vector<engine::Ref<engine::SceneObject>> explosions;
    float wait = 0;
    bool playSFX = false;

    void Trigger() override;
    // A destruction cannot be undone: does nothing, with one warning per component.
    void ResetTrigger() override;

    engine::Routine DestructionCR();

private:
    bool resetWarned = false;
};

}  // namespace zelk
