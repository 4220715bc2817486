/*
 * Registers the text's authored fields and works out its drawn colour on each call, so a fade
 * above never alters the stored color.
 */
#include "engine/ui/Text.h"

#include "engine/ui/FadeGroup.h"

namespace engine {

void Text::reflect(Fields<Text>& f) {
    f.field("text", &Text::text);
    f.field("fontSize", &Text::fontSize);
    f.field("color", &Text::color);
    f.field("alignment", &Text::alignment);
    f.field("font", &Text::font);
}
ZELK_REGISTER(Text)

Color Text::shown_color() const {
    Color c = color;
    c.a *= FadeGroup::alpha_at(object());
    return c;
}

}  // namespace engine
