/*
 * Replaces the character's whole escapeRoute with newEscapeRoute after the start delay and the
 * readiness wait; nodes are not appended, so an empty list clears the route.
 */
#include "characters/SAChangeEscapeRoute.h"

#include "characters/Character.h"

namespace zelk {

using namespace engine;

void SAChangeEscapeRoute::reflect(Fields<SAChangeEscapeRoute>& f) {
    f.base<ScriptedAction>().field("newEscapeRoute", &SAChangeEscapeRoute::newEscapeRoute);
}
ZELK_REGISTER(SAChangeEscapeRoute)

Routine SAChangeEscapeRoute::RunScriptedAction(Ref<Character> inCharacter) {
    co_await WaitSeconds{startDelay};
    while (!CheckCharacterReady(inCharacter.get())) co_await NextFrame{};
    inCharacter->escapeRoute = newEscapeRoute;
}

}  // namespace zelk
