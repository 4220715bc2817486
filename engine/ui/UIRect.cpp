/*
 * Turns a widget's anchors, pivot and transform into a rectangle in its own units plus a map from
 * those units to screen pixels. frame_of builds both by recursing up to a canvas or the screen,
 * and the public queries start from its result. Nothing is cached, so a query sees the current
 * fields of the whole chain and costs one step for each layout ancestor.
 */
#include "engine/ui/UIRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Screen.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"

namespace engine {

void UIRect::reflect(Fields<UIRect>& f) {
    f.field("anchorMin", &UIRect::anchorMin);
    f.field("anchorMax", &UIRect::anchorMax);
    f.field("pivot", &UIRect::pivot);
    f.field("anchoredPosition", &UIRect::anchoredPosition);
    f.field("sizeDelta", &UIRect::sizeDelta);
}
ZELK_REGISTER(UIRect)

namespace {

// p' = (a x + c y + tx, b x + d y + ty)
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    friend Affine operator*(const Affine& m, const Affine& n) {  // n first, then m
        return {m.a * n.a + m.c * n.b, m.b * n.a + m.d * n.b, m.a * n.c + m.c * n.d,
                m.b * n.c + m.d * n.d, m.a * n.tx + m.c * n.ty + m.tx, m.b * n.tx + m.d * n.ty + m.ty};
    }
    std::optional<Vec2> unapply(Vec2 p) const {
        const float det = a * d - b * c;
        if (std::fabs(det) < 1e-12f) return std::nullopt;  // scaled flat: covers nothing
        const float x = p.x - tx, y = p.y - ty;
        return Vec2{(d * x - c * y) / det, (a * y - b * x) / det};
    }
};

// A rectangle in its own units and the map from those units to screen pixels.
struct Frame {
    Affine to_screen;
    Vec2 min, max;
};

// Objects with neither component are skipped, so their own position, turn and scale have no effect
// on widgets below them.
const SceneObject* layout_parent(const SceneObject& o) {
    for (const SceneObject* p = o.parent(); p; p = p->parent())
        if (p->get_component<UIRect>() || p->get_component<Canvas>()) return p;
    return nullptr;
}

Frame frame_of(const SceneObject& o) {
    // Tested before UIRect, so a canvas ends the recursion: its own rectangle, its transform and
    // canvases further up play no part. Its origin is the lower-left screen corner.
    if (const Canvas* canvas = o.get_component<Canvas>()) {
        const float s = canvas->scale_factor();
        return {{s, 0, 0, s, 0, 0}, {0, 0}, canvas->size()};
    }
    const SceneObject* up = layout_parent(o);
    const Vec2 screen{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    const Frame parent = up ? frame_of(*up) : Frame{{}, {0, 0}, screen};
    const UIRect* r = o.get_component<UIRect>();
    if (!r) return parent;
    const Vec2 psize = parent.max - parent.min;
    const Vec2 amin = parent.min + scale(r->anchorMin, psize);
    const Vec2 amax = parent.min + scale(r->anchorMax, psize);
    // With anchors (0, 0) and (1, 1) in a 200 by 100 parent, a sizeDelta of (-20, -10) gives 180
    // by 90.
    const Vec2 size = amax - amin + r->sizeDelta;
    // The pivot's place in the parent's units. With the anchors apart, the pivot fraction also
    // picks the point between them that anchoredPosition is measured from.
    const Vec2 at = amin + scale(r->pivot, amax - amin) + r->anchoredPosition;

    const Transform& t = o.transform();
    // The turn as seen on the screen plane: where the local right axis points.
    const Vec3 right = t.local_rotation() * Vec3::right();
    const float len = std::sqrt(right.x * right.x + right.y * right.y);
    // Dividing by the length keeps the turn and drops the foreshortening of a tilted object. An
    // axis pointing straight along z has no direction on the screen, so it counts as unturned.
    const float cs = len > 1e-6f ? right.x / len : 1, sn = len > 1e-6f ? right.y / len : 0;
    const Vec3 sc = t.local_scale();
    const Affine local{cs * sc.x, sn * sc.x, -sn * sc.y, cs * sc.y, at.x, at.y};
    // The pivot becomes the local origin, so turn and scale act about it. Size 100 with pivot 0.25
    // runs from -25 to 75.
    return {parent.to_screen * local, -scale(r->pivot, size), scale(Vec2::one() - r->pivot, size)};
}

}  // namespace

Vec2 UIRect::size() const {
    const Frame f = frame_of(object());
    return f.max - f.min;
}

Vec2 UIRect::screen_point(Vec2 fraction) const {
    const Frame f = frame_of(object());
    return f.to_screen.apply(f.min + scale(fraction, f.max - f.min));
}

ScreenRect UIRect::screen_rect() const {
    const Frame f = frame_of(object());
    const Vec2 corners[] = {f.to_screen.apply(f.min), f.to_screen.apply({f.max.x, f.min.y}),
                            f.to_screen.apply(f.max), f.to_screen.apply({f.min.x, f.max.y})};
    // A turn can make any corner the extreme one, so all four are compared.
    ScreenRect out{corners[0], corners[0]};
    for (Vec2 c : corners) out.min = engine::min(out.min, c), out.max = engine::max(out.max, c);
    return out;
}

Vec2 UIRect::screen_center() const { return screen_point({0.5f, 0.5f}); }

bool UIRect::contains(Vec2 screen_point) const {
    const Frame f = frame_of(object());
    // The point is taken back into the rectangle's own units, where a turned rectangle is again a
    // plain range test.
    const auto p = f.to_screen.unapply(screen_point);
    if (!p) return false;
    // A little slack so points computed from the rectangle itself (its corners) count as inside.
    const float eps = 1e-4f * std::max({1.0f, f.max.x - f.min.x, f.max.y - f.min.y});
    return p->x >= f.min.x - eps && p->x <= f.max.x + eps && p->y >= f.min.y - eps && p->y <= f.max.y + eps;
}

Canvas* UIRect::canvas() const { return object().get_component_in_parent<Canvas>(); }

std::optional<Vec2> widget_center(World& world, std::string_view path) {
    SceneObject* o = world.find(path);
    if (!o || !o->active_in_hierarchy()) return std::nullopt;
    const UIRect* r = o->get_component<UIRect>();
    if (!r) return std::nullopt;
    return r->screen_center();
}

}  // namespace engine
