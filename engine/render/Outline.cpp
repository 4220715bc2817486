#include "engine/render/Outline.h"

namespace engine {

void Outline::reflect(Fields<Outline>& f) {
    f.field("outlineWidth", &Outline::outlineWidth);
    f.field("outlineColor", &Outline::outlineColor);
}
ZELK_REGISTER(Outline)

}  // namespace engine
