/*
 * Registers the trigger base under its name; it has no fields to list.
 */
#include "characters/Triggerable.h"

namespace zelk {

void Triggerable::reflect(engine::Fields<Triggerable>&) {}
ZELK_REGISTER(Triggerable)

}  // namespace zelk
