/*
 * Trigger starts a routine that activates the explosion objects, waits, then plays the bang,
 * shakes the camera and destroys the object carrying this component. Each call starts its own
 * routine, so several can be waiting at once; the first to wake does the work.
 */
#include "characters/TriggerDestruction.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/services/Log.h"
#include "game/GameControl.h"
#include "game/LevelControl.h"
#include "presentation/AudioManager.h"

namespace zelk {

using namespace engine;

void TriggerDestruction::reflect(Fields<TriggerDestruction>& f) {
    f.base<Triggerable>()
        .field("explosions", &TriggerDestruction::explosions)
        .field("wait", &TriggerDestruction::wait)
        .field("playSFX", &TriggerDestruction::playSFX)
        .state("resetWarned", &TriggerDestruction::resetWarned);
}
ZELK_REGISTER(TriggerDestruction)

void TriggerDestruction::Trigger() { start_routine(DestructionCR()); }

void TriggerDestruction::ResetTrigger() {
    if (resetWarned) return;
    // Set before logging and registered as state, so later resets return silently.
    resetWarned = true;
    Log::warning("TriggerDestruction cannot be reset: ", to_string());
}

Routine TriggerDestruction::DestructionCR() {
    for (const Ref<SceneObject>& explosion : explosions)
        if (explosion) explosion->set_active(true);
    co_await WaitSeconds{wait};
    // A second trigger's routine must not bang and shake a second time.
    if (object().destroy_pending()) co_return;
    if (playSFX && AudioManager::inst) AudioManager::PlaySingleSound(AudioManager::inst->scifiExplosion, false);
    // The shake does not depend on playSFX and is skipped only when there is no current level.
    if (LevelControl* level = GameControl::CurrentLevel()) level->CameraShake(0.5f);
    destroy(object());
}

}  // namespace zelk
