/*
 * Passes trigger and reset on to one scripted action, as true and false, through a shared private
 * step.
 */
#include "characters/CharacterTrigger.h"

#include "engine/services/Log.h"
#include "game/GameControl.h"

namespace zelk {

using namespace engine;

void CharacterTrigger::reflect(Fields<CharacterTrigger>& f) {
    f.base<Triggerable>().field("actionToTrigger", &CharacterTrigger::actionToTrigger);
}
ZELK_REGISTER(CharacterTrigger)

void CharacterTrigger::Trigger() { Set(true); }
void CharacterTrigger::ResetTrigger() { Set(false); }

void CharacterTrigger::Set(bool value) {
    // An unassigned action is reported to the log and to GameControl, and the call ends before the
    // dereference below.
    if (!actionToTrigger) {
        Log::warning("actionToTrigger not set on ", to_string());
        GameControl::SubmitErrorToGA(ErrorSeverity::Warning, "actionToTrigger not set", to_string());
        return;
    }
    actionToTrigger->TriggerScriptedAction(value);
}

}  // namespace zelk
