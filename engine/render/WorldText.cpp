#include "engine/render/WorldText.h"

namespace engine {

void WorldText::reflect(Fields<WorldText>& f) {
    f.field("text", &WorldText::text);
    f.field("fontSize", &WorldText::fontSize);
    f.field("color", &WorldText::color);
    f.field("font", &WorldText::font);
    f.field("anchor", &WorldText::anchor);
}
ZELK_REGISTER(WorldText)

}  // namespace engine
