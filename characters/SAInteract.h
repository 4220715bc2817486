#pragma once
// Fires (or resets) a triggerable of the scene from a script.
#include "characters/ScriptedAction.h"
#include "characters/Triggerable.h"

namespace zelk {

class SAInteract : public ScriptedAction {
public:
    ZELK_COMPONENT(SAInteract)

    engine::Ref<Triggerable> interactiveTrigger;
    bool reset = false;

    engine::Routine RunScriptedAction(engine::Ref<Character> inCharacter) override;
};

}  // namespace zelk
