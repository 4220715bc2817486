#pragma once
// The alien turns on the player: the level is lost.
#include "characters/ScriptedAction.h"

namespace zelk {

class SAShootPlayer : public ScriptedAction {
public:
    ZELK_COMPONENT(SAShootPlayer)

    engine::Routine RunScriptedAction(engine::Ref<Character> inCharacter) override;
};

}  // namespace zelk
