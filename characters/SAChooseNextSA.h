#pragma once
// Jumps in the script: the runner goes on at the chosen index once this action ends.
#include "characters/ScriptedAction.h"

namespace zelk {

class SAChooseNextSA : public ScriptedAction {
public:
    ZELK_COMPONENT(SAChooseNextSA)

    int nextScriptableAction = 0;

    engine::Routine RunScriptedAction(engine::Ref<Character> inCharacter) override;
};

}  // namespace zelk
