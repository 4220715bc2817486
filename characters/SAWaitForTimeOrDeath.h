#pragma once
// Waits a time, or for listed characters to die: whichever comes first, or both (waitForLongest).
#include <vector>

#include "characters/ScriptedAction.h"

namespace zelk {

class SAWaitForTimeOrDeath : public ScriptedAction {
public:
    ZELK_COMPONENT(SAWaitForTimeOrDeath)

    float waitTime = 0;
    std::vector<engine::Ref<Character>> deathsToWaitFor;
    bool waitForLongest = false;

    engine::Routine RunScriptedAction(engine::Ref<Character> inCharacter) override;

    // Some listed character is still alive; an unset entry counts as dead.
    bool ListAlive() const;
};

}  // namespace zelk
