#pragma once
// Brings the character in through a teleport effect, to this action's own place and facing.
#include "characters/ScriptedAction.h"

namespace zelk {

class SATeleportIn : public ScriptedAction {
public:
    ZELK_COMPONENT(SATeleportIn)

    engine::Ref<engine::SceneObject> teleportGO;

    static constexpr float kArriveSeconds = 1.2f;
    static constexpr float kSettleSeconds = 0.6f;

    engine::Routine RunScriptedAction(engine::Ref<Character> inCharacter) override;
};

}  // namespace zelk
