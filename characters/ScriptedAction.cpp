/*
 * Supplies the default step, a pure wait, and the readiness test that the derived actions poll.
 */
#include "characters/ScriptedAction.h"

#include "characters/Character.h"

namespace zelk {

using namespace engine;

void ScriptedAction::reflect(Fields<ScriptedAction>& f) { f.field("startDelay", &ScriptedAction::startDelay); }
ZELK_REGISTER(ScriptedAction)

Routine ScriptedAction::RunScriptedAction(Ref<Character> inCharacter) {
    co_await WaitSeconds{startDelay};
    while (!CheckCharacterReady(inCharacter.get())) co_await NextFrame{};
}

// A null character counts as not ready, so polling loops keep waiting instead of dereferencing it.
bool ScriptedAction::CheckCharacterReady(const Character* inCharacter) const {
    return inCharacter && inCharacter->IsReadyForScriptableAction();
}

}  // namespace zelk
