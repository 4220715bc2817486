/*
 * Passes nextScriptableAction to the character as the index to go on from, after the start delay
 * and the readiness wait; the step does not run the chosen action itself.
 */
#include "characters/SAChooseNextSA.h"

#include "characters/Character.h"

namespace zelk {

using namespace engine;

void SAChooseNextSA::reflect(Fields<SAChooseNextSA>& f) {
    f.base<ScriptedAction>().field("nextScriptableAction", &SAChooseNextSA::nextScriptableAction);
}
ZELK_REGISTER(SAChooseNextSA)

Routine SAChooseNextSA::RunScriptedAction(Ref<Character> inCharacter) {
    co_await WaitSeconds{startDelay};
    while (!CheckCharacterReady(inCharacter.get())) co_await NextFrame{};
    inCharacter->SetNextScriptedAction(nextScriptableAction);
}

}  // namespace zelk
