/*
 * Expands one list of types twice: first to declare their registrations, then, inside
 * register_engine_types(), to call them.
 */
#include "engine/EngineTypes.h"

#include "engine/reflect/Registration.h"

#define ZELK_TYPE ZELK_DECLARE_REGISTRATION
#include "engine/EngineTypes.inc"
#undef ZELK_TYPE

namespace engine {

void register_engine_types() {
    static bool done = false;
    if (done) return;
    done = true;
#define ZELK_TYPE ZELK_CALL_REGISTRATION
#include "engine/EngineTypes.inc"
#undef ZELK_TYPE
}

}  // namespace engine
