/*
 * Expands one type list twice: first to declare each entry's registration, then to call them once
 * per process.
 */
#include "game/GameTypes.h"

#include "engine/reflect/Registration.h"

#define ZELK_TYPE ZELK_DECLARE_REGISTRATION
#include "game/GameTypes.inc"
#undef ZELK_TYPE

namespace zelk {

void register_game_types() {
    static bool done = false;
    if (done) return;
    done = true;
#define ZELK_TYPE ZELK_CALL_REGISTRATION
#include "game/GameTypes.inc"
#undef ZELK_TYPE
}

}  // namespace zelk
