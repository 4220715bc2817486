/*
 * Lets level-event watchers look up the prop on their own object, wait for play to begin and then
 * trigger or reset it.
 */
#include "game/LevelEventWatch.h"

#include <string>

#include "engine/core/World.h"
#include "engine/core/SceneObject.h"
#include "engine/services/Log.h"
#include "game/GameControl.h"

namespace zelk::level_event {

using namespace engine;

void GiveUp(Behaviour& watcher, std::string_view warning) {
    const std::string from = watcher.to_string();
    Log::warning(warning, from);
    GameControl::SubmitErrorToGA(ErrorSeverity::Warning, warning, from);
    destroy(watcher);
}

Triggerable* FindTriggerable(Behaviour& watcher) {
    Triggerable* t = watcher.object().get_component<Triggerable>();
    // GiveUp destroys the watcher, so a caller that gets null must return without touching its own
    // state again.
    if (!t) GiveUp(watcher, "No Triggerable Found ");
    return t;
}

bool Watching() { return GameControl::CurrentLevel() && GameControl::InitialTouch(); }

void Fire(Triggerable& triggerable, bool resetTrigger) {
    if (resetTrigger)
        triggerable.ResetTrigger();
    else
        triggerable.Trigger();
}

}  // namespace zelk::level_event
