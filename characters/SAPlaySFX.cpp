/*
 * Starts audioToPlay after the start delay and once the character is ready; the step then ends
 * without waiting for the sound to finish.
 */
#include "characters/SAPlaySFX.h"

#include "characters/Character.h"

namespace zelk {

using namespace engine;

void SAPlaySFX::reflect(Fields<SAPlaySFX>& f) { f.base<ScriptedAction>().field("audioToPlay", &SAPlaySFX::audioToPlay); }
ZELK_REGISTER(SAPlaySFX)

Routine SAPlaySFX::RunScriptedAction(Ref<Character> inCharacter) {
    co_await WaitSeconds{startDelay};
    while (!CheckCharacterReady(inCharacter.get())) co_await NextFrame{};
    AudioManager::PlaySingleSound(audioToPlay, false);
}

}  // namespace zelk
