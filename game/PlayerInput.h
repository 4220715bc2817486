#pragma once
// Touch input: turns the pointer into scanner moves, swaps, zaps and pans by the game mode. It comes with the player's tools.
#include "engine/reflect/Reflect.h"

namespace zelk {

class PlayerInput : public engine::Behaviour {
public:
    ZELK_COMPONENT(PlayerInput)
};

}  // namespace zelk
