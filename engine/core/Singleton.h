#pragma once
// The game's single instances (controller, interface, audio, facade): the first one to wake takes
// the slot; a later copy, such as one a level scene carries for playing on its own, destroys its
// own object. Call from awake(); false means this one is going.
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace engine {

template <class T>
bool claim_single_instance(Ref<T>& slot, T& self) {
    if (slot && slot.get() != &self) {
        self.world().destroy(self.object());
        return false;
    }
    slot = &self;
    return true;
}

}  // namespace engine
