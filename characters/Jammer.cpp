#include "characters/Jammer.h"

namespace zelk {

void Jammer::reflect(engine::Fields<Jammer>& f) {
    f.field("isJamming", &Jammer::isJamming).field("shootOffset", &Jammer::shootOffset);
}
ZELK_REGISTER(Jammer)

}  // namespace zelk
