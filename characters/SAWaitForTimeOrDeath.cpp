/*
 * Combines a timer with a check on the listed characters, then waits for readiness. With waitTime
 * 5 and the last death at 3 s, the default ends its wait at about 3 s and waitForLongest at 5 s;
 * with that death at 8 s they end at about 5 s and 8 s.
 */
#include "characters/SAWaitForTimeOrDeath.h"

#include "characters/Character.h"
#include "engine/core/Time.h"

namespace zelk {

using namespace engine;

void SAWaitForTimeOrDeath::reflect(Fields<SAWaitForTimeOrDeath>& f) {
    f.base<ScriptedAction>()
        .field("waitTime", &SAWaitForTimeOrDeath::waitTime)
        .field("deathsToWaitFor", &SAWaitForTimeOrDeath::deathsToWaitFor)
        .field("waitForLongest", &SAWaitForTimeOrDeath::waitForLongest);
}
ZELK_REGISTER(SAWaitForTimeOrDeath)

bool SAWaitForTimeOrDeath::ListAlive() const {
    for (const Ref<Character>& c : deathsToWaitFor)
        if (c && !c->IsDead()) return true;
    return false;
}

Routine SAWaitForTimeOrDeath::RunScriptedAction(Ref<Character> inCharacter) {
    co_await WaitSeconds{startDelay};
    if (waitForLongest) {
        co_await WaitSeconds{waitTime};
        while (ListAlive()) co_await NextFrame{};
    } else {
        float timer = 0;
        // An empty list counts as all dead, so this branch passes at once whatever waitTime is.
        while (ListAlive() && timer < waitTime) {
            timer += Time::delta();
            co_await NextFrame{};
        }
    }
    while (!CheckCharacterReady(inCharacter.get())) co_await NextFrame{};
}

}  // namespace zelk
