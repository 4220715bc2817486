/*
 * Expands one type list twice, as declarations and then as calls, so the two cannot drift apart.
 */
#include "app/AppTypes.h"

#include "engine/EngineTypes.h"
#include "engine/reflect/Registration.h"
#include "game/GameTypes.h"

#define ZELK_TYPE ZELK_DECLARE_REGISTRATION
#include "app/AppTypes.inc"
#undef ZELK_TYPE

namespace zelk {

void register_types() {
    static bool done = false;
    // Later calls return without registering anything twice.
    if (done) return;
    done = true;
    engine::register_engine_types();
    register_game_types();
#define ZELK_TYPE ZELK_CALL_REGISTRATION
#include "app/AppTypes.inc"
#undef ZELK_TYPE
}

}  // namespace zelk
