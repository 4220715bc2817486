/*
 * Works out how many screen pixels a canvas unit covers and lists the canvases in drawing order.
 * Sizes are computed from the current screen at each call, so a resize needs no notice. Enabled
 * canvases register with the world's Interface, whose list in_draw_order() filters and sorts.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/math/Scalar.h"
#include "engine/services/Log.h"
#include "engine/ui/Interface.h"

namespace engine {

void Canvas::reflect(Fields<Canvas>& f) {
    f.field("sortOrder", &Canvas::sortOrder);
    f.field("referenceResolution", &Canvas::referenceResolution);
    f.field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
}
ZELK_REGISTER(Canvas)

float Canvas::scale_factor() const {
    // Written as !(x > 0) so that NaN is caught as well; the logarithms below need positive
    // ratios.
    if (!(referenceResolution.x > 0) || !(referenceResolution.y > 0)) return 1;
    const float w = std::log2(static_cast<float>(Screen::width()) / referenceResolution.x);
    const float h = std::log2(static_cast<float>(Screen::height()) / referenceResolution.y);
    // Blending logarithms makes opposite ratios cancel: width ratio 2 and height ratio 0.5 at
    // match 0.5 give 1, where a plain average gives 1.25.
    return std::exp2(lerp(w, h, matchWidthOrHeight));
}

Vec2 Canvas::size() const {
    const float s = scale_factor();
    return {static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s};
}

std::vector<Canvas*> Canvas::in_draw_order(World& world) {
    std::vector<Canvas*> out;
    for (const Ref<Canvas>& c : Interface::of(world).canvases())
        if (Canvas* canvas = c.get(); canvas && canvas->is_active_and_enabled()) out.push_back(canvas);
    std::sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortOrder != b->sortOrder) return a->sortOrder < b->sortOrder;
        // std::sort does not keep the order of equals, so ties need this rule to come out the same
        // each frame.
        return hierarchy_before(a->object(), b->object());
    });
    return out;
}

void Canvas::awake() {
    if (!(referenceResolution.x > 0) || !(referenceResolution.y > 0))
        Log::warning(to_string(), ": referenceResolution must be positive, got (", referenceResolution.x, ", ",
                     referenceResolution.y, "); drawn at scale 1");
}

void Canvas::on_enable() { Interface::of(world()).add_canvas(*this); }
void Canvas::on_disable() { Interface::of(world()).remove_canvas(*this); }

}  // namespace engine
