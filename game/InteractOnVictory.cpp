/*
 * Polls the level's alien count and, once it is zero or below, fires the prop that start looked
 * up, then destroys itself.
 */
#include "game/InteractOnVictory.h"

#include "engine/core/World.h"
#include "game/GameControl.h"
#include "game/LevelControl.h"
#include "game/LevelEventWatch.h"

namespace zelk {

using namespace engine;

void InteractOnVictory::reflect(Fields<InteractOnVictory>& f) {
    f.field("resetTrigger", &InteractOnVictory::resetTrigger)
        .state("triggerable", &InteractOnVictory::triggerable)
        .state("fired", &InteractOnVictory::fired);
}
ZELK_REGISTER(InteractOnVictory)

void InteractOnVictory::start() { triggerable = level_event::FindTriggerable(*this); }

void InteractOnVictory::update() {
    if (fired || !triggerable || !level_event::Watching()) return;
    if (GameControl::CurrentLevel()->aliensLeft > 0) return;
    // Marked before the call, so the prop fires at most once even if another update follows.
    fired = true;
    level_event::Fire(*triggerable, resetTrigger);
    destroy(*this);
}

}  // namespace zelk
