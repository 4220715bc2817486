#include "characters/SAShootPlayer.h"

#include "characters/Character.h"

namespace zelk {

using namespace engine;

void SAShootPlayer::reflect(Fields<SAShootPlayer>& f) { f.base<ScriptedAction>(); }
ZELK_REGISTER(SAShootPlayer)

Routine SAShootPlayer::RunScriptedAction(Ref<Character> inCharacter) {
    co_await WaitSeconds{startDelay};
    // A zapped alien never becomes ready again, so it never fires.
    while (!CheckCharacterReady(inCharacter.get())) co_await NextFrame{};
    inCharacter->AlienAttack();
}

}  // namespace zelk
