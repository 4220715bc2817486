/*
 * After the start delay it polls once a frame until the character is ready, and only then sets
 * changeAnim, so a busy character holds this step open.
 */
#include "characters/SAChangeAnimation.h"

namespace zelk {

using namespace engine;

void SAChangeAnimation::reflect(Fields<SAChangeAnimation>& f) {
    f.base<ScriptedAction>().field("changeAnim", &SAChangeAnimation::changeAnim);
}
ZELK_REGISTER(SAChangeAnimation)

Routine SAChangeAnimation::RunScriptedAction(Ref<Character> inCharacter) {
    co_await WaitSeconds{startDelay};
    while (!CheckCharacterReady(inCharacter.get())) co_await NextFrame{};
    inCharacter->SetAnim(changeAnim);
}

}  // namespace zelk
