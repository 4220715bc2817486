/*
 * Polls four conditions in turn, once a frame each: a current level exists, the mode has left
 * Waiting, the first touch has come, the character is ready. One that has passed is not checked
 * again.
 */
#include "characters/SAWaitForLevelStart.h"

#include "characters/Character.h"

#include "game/GameControl.h"

namespace zelk {

using namespace engine;

void SAWaitForLevelStart::reflect(Fields<SAWaitForLevelStart>& f) { f.base<ScriptedAction>(); }
ZELK_REGISTER(SAWaitForLevelStart)

Routine SAWaitForLevelStart::RunScriptedAction(Ref<Character> inCharacter) {
    co_await WaitSeconds{startDelay};
    while (!GameControl::CurrentLevel()) co_await NextFrame{};
    while (GameControl::currentMode() == GameMode::Waiting) co_await NextFrame{};
    while (!GameControl::InitialTouch()) co_await NextFrame{};
    while (!CheckCharacterReady(inCharacter.get())) co_await NextFrame{};
}

}  // namespace zelk
