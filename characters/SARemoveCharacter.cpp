/*
 * After the start delay and the readiness wait, has the world destroy the character's scene
 * object, so the whole object goes and not just its Character component.
 */
#include "characters/SARemoveCharacter.h"

#include "characters/Character.h"
#include "engine/core/World.h"

namespace zelk {

using namespace engine;

void SARemoveCharacter::reflect(Fields<SARemoveCharacter>& f) { f.base<ScriptedAction>(); }
ZELK_REGISTER(SARemoveCharacter)

Routine SARemoveCharacter::RunScriptedAction(Ref<Character> inCharacter) {
    co_await WaitSeconds{startDelay};
    while (!CheckCharacterReady(inCharacter.get())) co_await NextFrame{};
    world().destroy(inCharacter->object());
}

}  // namespace zelk
