#pragma once
// Walks the character along a path of scene objects, turning toward each as it sets off.
#include <vector>

#include "characters/Character.h"
#include "characters/ScriptedAction.h"

namespace zelk {

class SAMoveWaypoints : public ScriptedAction {
public:
    ZELK_COMPONENT(SAMoveWaypoints)

    bool useStartAnimationAfterMove = false;
    bool matchFinalRotation = true;
    float moveSpeed = 4;
    float rotationSpeed = 360;  // degrees per second
    std::vector<engine::Ref<engine::SceneObject>> waypoints;
    Character::Anim movementAnim = Character::Anim::Movement;
    bool showDebugGizmos = false;  // editor drawing only

    engine::Routine RunScriptedAction(engine::Ref<Character> inCharacter) override;
};

}  // namespace zelk
