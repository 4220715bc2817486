#pragma once
// What the two level-event watchers share: finding their prop, and firing it.
#include <string_view>

#include "characters/Triggerable.h"

namespace zelk::level_event {

// The Triggerable on the watcher's own object; none is warned about (as `warning` followed by the
// watcher's text form), and the watcher removes itself.
Triggerable* FindTriggerable(engine::Behaviour& watcher);

// Warns with `warning` followed by the watcher's text form and removes the watcher.
void GiveUp(engine::Behaviour& watcher, std::string_view warning);

// True once a level is registered and the player has touched the screen.
bool Watching();

void Fire(Triggerable& triggerable, bool resetTrigger);

}  // namespace zelk::level_event
