/*
 * Polls the flag once the start delay is over, so one raised during the delay still counts.
 */
#include "characters/SAWaitForTrigger.h"

#include "characters/Character.h"

namespace zelk {

using namespace engine;

void SAWaitForTrigger::reflect(Fields<SAWaitForTrigger>& f) { f.base<ScriptedAction>().field("trigger", &SAWaitForTrigger::trigger); }
ZELK_REGISTER(SAWaitForTrigger)

Routine SAWaitForTrigger::RunScriptedAction(Ref<Character> inCharacter) {
    co_await WaitSeconds{startDelay};
    while (!trigger) co_await NextFrame{};
    // Cleared before the readiness wait, so a flag raised during that wait is kept.
    trigger = false;
    while (!CheckCharacterReady(inCharacter.get())) co_await NextFrame{};
}

}  // namespace zelk
