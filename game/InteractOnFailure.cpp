/*
 * Polls a list of characters and fires the prop found at start when one of them is lost, then
 * destroys itself. The start step resolves the prop and drops unset entries; the frame step relies
 * on both, and an empty prop reference keeps it idle.
 */
#include "game/InteractOnFailure.h"

#include <algorithm>

#include "characters/Character.h"
#include "engine/core/World.h"
#include "engine/services/Log.h"
#include "game/GameControl.h"
#include "game/LevelEventWatch.h"

namespace zelk {

using namespace engine;

void InteractOnFailure::reflect(Fields<InteractOnFailure>& f) {
    f.field("charactersToCheck", &InteractOnFailure::charactersToCheck)
        .field("resetTrigger", &InteractOnFailure::resetTrigger)
        .state("triggerable", &InteractOnFailure::triggerable)
        .state("fired", &InteractOnFailure::fired);
}
ZELK_REGISTER(InteractOnFailure)

void InteractOnFailure::start() {
    triggerable = level_event::FindTriggerable(*this);
    if (!triggerable) return;
    // An entry never set is an authoring gap, not a character that died: watching it would fire
    // the prop at the first touch. It is warned about and left out.
    const auto never_set = [](const Ref<Character>& c) { return c == Ref<Character>(); };
    const size_t unset = static_cast<size_t>(std::count_if(charactersToCheck.begin(), charactersToCheck.end(), never_set));
    if (unset > 0) {
        Log::warning("charactersToCheck has ", unset, " unset entries on ", to_string());
        std::erase_if(charactersToCheck, never_set);
    }
    if (charactersToCheck.empty()) {
        // With the prop reference cleared, update returns at its first test.
        triggerable = {};
        level_event::GiveUp(*this, "No Characters To Check ");
    }
}

void InteractOnFailure::update() {
    if (fired || !triggerable || !level_event::Watching()) return;
    // Unset entries were erased at start, so an empty reference here means a character that has
    // since gone.
    const bool lost = std::any_of(charactersToCheck.begin(), charactersToCheck.end(),
                                  [](const Ref<Character>& c) { return !c || c->IsDead(); });
    if (!lost) return;
    // Set before firing, so another update ahead of the destruction cannot fire the prop twice.
    fired = true;
    level_event::Fire(*triggerable, resetTrigger);
    destroy(*this);
}

}  // namespace zelk
