/*
 * A script step with one setting of its own; changeAnim defaults to Idle, so a step left
 * unconfigured puts the character into its idle animation.
 */
#pragma once
// Switches the character's animation.
#include "characters/Character.h"
#include "characters/ScriptedAction.h"

namespace zelk {

class SAChangeAnimation : public ScriptedAction {
public:
    ZELK_COMPONENT(SAChangeAnimation)

    Character::Anim changeAnim = Character::Anim::Idle;

    engine::Routine RunScriptedAction(engine::Ref<Character> inCharacter) override;
};

}  // namespace zelk
