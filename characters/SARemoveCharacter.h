#pragma once
// Takes the character out of the scene without a puff or any reaction around it.
#include "characters/ScriptedAction.h"

namespace zelk {

class SARemoveCharacter : public ScriptedAction {
public:
    ZELK_COMPONENT(SARemoveCharacter)

    engine::Routine RunScriptedAction(engine::Ref<Character> inCharacter) override;
};

}  // namespace zelk
