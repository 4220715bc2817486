/*
 * Describes the text component's fields to reflection and keeps it in its world's Drawables from
 * on_enable until on_disable, which undoes the add on the same list.
 */
#include "engine/render/WorldText.h"

#include "engine/render/Drawables.h"

namespace engine {

void WorldText::reflect(Fields<WorldText>& f) {
    f.field("text", &WorldText::text);
    f.field("fontSize", &WorldText::fontSize);
    f.field("color", &WorldText::color);
    f.field("font", &WorldText::font);
    f.field("anchor", &WorldText::anchor);
}
ZELK_REGISTER(WorldText)

void WorldText::on_enable() { Drawables::of(world()).add(*this); }
void WorldText::on_disable() { Drawables::of(world()).remove(*this); }

}  // namespace engine
