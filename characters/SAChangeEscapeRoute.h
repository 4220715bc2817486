#pragma once
// Gives the character another way out for when it flees.
#include <vector>

#include "characters/ScriptedAction.h"

namespace zelk {

class SAChangeEscapeRoute : public ScriptedAction {
public:
    ZELK_COMPONENT(SAChangeEscapeRoute)

    std::vector<engine::Ref<engine::SceneObject>> newEscapeRoute;

    engine::Routine RunScriptedAction(engine::Ref<Character> inCharacter) override;
};

}  // namespace zelk
