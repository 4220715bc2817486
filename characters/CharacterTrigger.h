#pragma once
// Releases a character's script that waits for a trigger; a reset takes the release back.
#include "characters/SAWaitForTrigger.h"
#include "characters/Triggerable.h"

namespace zelk {

class CharacterTrigger : public Triggerable {
public:
    ZELK_COMPONENT(CharacterTrigger)

    engine::Ref<SAWaitForTrigger> actionToTrigger;

    void Trigger() override;
    void ResetTrigger() override;

private:
    void Set(bool value);
};

}  // namespace zelk
