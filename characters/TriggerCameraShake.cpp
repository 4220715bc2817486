/*
 * Passes shakeTime to the current level's camera shake; when there is no current level the trigger
 * does nothing.
 */
#include "characters/TriggerCameraShake.h"

#include "game/GameControl.h"
#include "game/LevelControl.h"

namespace zelk {

void TriggerCameraShake::reflect(engine::Fields<TriggerCameraShake>& f) {
    f.base<Triggerable>().field("shakeTime", &TriggerCameraShake::shakeTime);
}
ZELK_REGISTER(TriggerCameraShake)

void TriggerCameraShake::Trigger() {
    if (LevelControl* level = GameControl::CurrentLevel()) level->CameraShake(shakeTime);
}

}  // namespace zelk
