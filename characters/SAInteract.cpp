/*
 * After the start delay and the readiness wait, makes one call on interactiveTrigger: ResetTrigger
 * when reset is set, Trigger otherwise.
 */
#include "characters/SAInteract.h"

#include "characters/Character.h"

namespace zelk {

using namespace engine;

void SAInteract::reflect(Fields<SAInteract>& f) {
    f.base<ScriptedAction>()
        .field("interactiveTrigger", &SAInteract::interactiveTrigger)
        .field("reset", &SAInteract::reset);
}
ZELK_REGISTER(SAInteract)

Routine SAInteract::RunScriptedAction(Ref<Character> inCharacter) {
    co_await WaitSeconds{startDelay};
    while (!CheckCharacterReady(inCharacter.get())) co_await NextFrame{};
    // An unset triggerable ends the step quietly, but only after the same waits.
    if (!interactiveTrigger) co_return;
    if (reset)
        interactiveTrigger->ResetTrigger();
    else
        interactiveTrigger->Trigger();
}

}  // namespace zelk
