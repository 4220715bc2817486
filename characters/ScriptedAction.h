#pragma once
// One step of a character's script. The base waits its start delay and then until the character
// is ready; the concrete actions do their work after the same opening.
#include "engine/reflect/Reflect.h"

namespace zelk {

class Character;

class ScriptedAction : public engine::Behaviour {
public:
    ZELK_COMPONENT(ScriptedAction)

    float startDelay = 0;

    virtual engine::Routine RunScriptedAction(engine::Ref<Character> inCharacter);
    bool CheckCharacterReady(const Character* inCharacter) const;
};

}  // namespace zelk
