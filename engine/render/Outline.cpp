/*
 * Lists an outline in its world's Drawables from enable to disable, and exposes its width and
 * colour by name.
 */
#include "engine/render/Outline.h"

#include "engine/render/Drawables.h"

namespace engine {

void Outline::reflect(Fields<Outline>& f) {
    f.field("outlineWidth", &Outline::outlineWidth);
    f.field("outlineColor", &Outline::outlineColor);
}
ZELK_REGISTER(Outline)

void Outline::on_enable() { Drawables::of(world()).add(*this); }
void Outline::on_disable() { Drawables::of(world()).remove(*this); }

}  // namespace engine
