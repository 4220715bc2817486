#pragma once
// Holds the script until the level runs and the player has touched the screen.
#include "characters/ScriptedAction.h"

namespace zelk {

class SAWaitForLevelStart : public ScriptedAction {
public:
    ZELK_COMPONENT(SAWaitForLevelStart)

    engine::Routine RunScriptedAction(engine::Ref<Character> inCharacter) override;
};

}  // namespace zelk
