#include "game/PlayerInput.h"

namespace zelk {

void PlayerInput::reflect(engine::Fields<PlayerInput>&) {}
ZELK_REGISTER(PlayerInput)

}  // namespace zelk
