#pragma once
// Holds the script until something sets its flag (a CharacterTrigger); the flag is used up.
#include "characters/ScriptedAction.h"

namespace zelk {

class SAWaitForTrigger : public ScriptedAction {
public:
    ZELK_COMPONENT(SAWaitForTrigger)

    bool trigger = false;

    void TriggerScriptedAction(bool value) { trigger = value; }

    engine::Routine RunScriptedAction(engine::Ref<Character> inCharacter) override;
};

}  // namespace zelk
