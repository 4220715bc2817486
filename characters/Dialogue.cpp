/*
 * Registers the record's four fields by name, so reflection can reach a line's values.
 */
#include "characters/Dialogue.h"

namespace zelk {

void Dialogue::reflect(engine::Fields<Dialogue>& f) {
    f.field("speech", &Dialogue::speech)
        .field("animation", &Dialogue::animation)
        .field("face", &Dialogue::face)
        .field("maxWaitTime", &Dialogue::maxWaitTime);
}

}  // namespace zelk
