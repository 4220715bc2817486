#pragma once
// Changes the player's walking speed from a waypoint on; a reset restores the speed it replaced.
#include "characters/Triggerable.h"

namespace zelk {

class ChangeMoveSpeed : public Triggerable {
public:
    ZELK_COMPONENT(ChangeMoveSpeed)

    float newSpeed = 3;

    void Trigger() override;
    void ResetTrigger() override;

    bool has_previous_speed() const { return hasPreviousSpeed; }
    float previous_speed() const { return previousSpeed; }

private:
    float previousSpeed = 0;
    bool hasPreviousSpeed = false;  // absent until the first trigger
};

}  // namespace zelk
