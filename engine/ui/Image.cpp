/*
 * Registers the image as a press target while enabled and works out its drawn colour.
 */
#include "engine/ui/Image.h"

#include "engine/core/World.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Interface.h"

namespace engine {

void Image::reflect(Fields<Image>& f) {
    f.field("picture", &Image::picture);
    f.field("color", &Image::color);
    f.field("fillAmount", &Image::fillAmount);
    f.field("raycastTarget", &Image::raycastTarget);
}
ZELK_REGISTER(Image)

Color Image::shown_color() const {
    Color c = color;
    // Changes the copy only: 0.8 under a group at 0.5 draws at 0.4, and `color` stays 0.8.
    c.a *= FadeGroup::alpha_at(object());
    return c;
}

void Image::on_enable() { Interface::of(world()).add_target(*this); }
void Image::on_disable() { Interface::of(world()).remove_target(*this); }

}  // namespace engine
