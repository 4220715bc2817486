#pragma once
// Placed in rescue levels: opens the rescue counter and speeds the player character up.
#include <optional>

#include "characters/Triggerable.h"

namespace zelk {

class StartRescueUI : public Triggerable {
public:
    ZELK_COMPONENT(StartRescueUI)

    float rescueSpeed = 3;

    void Trigger() override;
    void ResetTrigger() override;

private:
    std::optional<float> previousSpeed;
};

}  // namespace zelk
