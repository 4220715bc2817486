#pragma once
// Fires the level prop on its own object once the level's last alien is gone: a door that opens when
// the street is safe, say. It waits for the player's first touch, so a level without aliens does not
// fire it before play begins.
#include "characters/Triggerable.h"

namespace zelk {

class InteractOnVictory : public engine::Behaviour {
public:
    ZELK_COMPONENT(InteractOnVictory)

    bool resetTrigger = false;  // fire the prop's ResetTrigger() instead of its Trigger()

protected:
    void start() override;
    void update() override;

private:
    engine::Ref<Triggerable> triggerable;
    bool fired = false;
};

}  // namespace zelk
