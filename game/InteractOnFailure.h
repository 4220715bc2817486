#pragma once
// Fires the level prop on its own object as soon as one of the watched characters is dead or gone
// (zapped, taken away by a script, or destroyed in any other way), after the player's first touch.
#include <vector>

#include "characters/Triggerable.h"

namespace zelk {

class Character;

class InteractOnFailure : public engine::Behaviour {
public:
    ZELK_COMPONENT(InteractOnFailure)

    std::vector<engine::Ref<Character>> charactersToCheck;
    bool resetTrigger = false;  // fire the prop's ResetTrigger() instead of its Trigger()

protected:
    void start() override;
    void update() override;

private:
    engine::Ref<Triggerable> triggerable;
    bool fired = false;
};

}  // namespace zelk
