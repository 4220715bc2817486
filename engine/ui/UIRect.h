#pragma once
// Placement of a widget: a rectangle laid out inside its parent UIRect or, at the top, its canvas.
//
// The anchors are fractions of the parent's rectangle; with both equal the rectangle keeps its
// sizeDelta, with them apart it stretches by the parent's size plus sizeDelta. The pivot (a fraction
// of the rectangle) sits at anchoredPosition from the anchors' point, and the object's local scale
// and z rotation turn and scale the rectangle about it. Units are canvas units (pixels at the
// reference resolution). The layout parent is the nearest object above with a UIRect or a Canvas;
// a Canvas on the object itself makes the rectangle the whole canvas. With no canvas above, the
// rectangle lays out against the screen at scale 1.
#include <optional>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/math/Vec.h"
#include "engine/reflect/Reflect.h"

namespace engine {

class Canvas;
class World;

struct ScreenRect {
    Vec2 min, max;
    Vec2 size() const { return max - min; }
    Vec2 center() const { return (min + max) * 0.5f; }
    bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

class UIRect : public Behaviour {
public:
    ZELK_COMPONENT(UIRect)

    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100, 100};

    // Width and height in canvas units, before the object's scale.
    Vec2 size() const;
    // Screen pixels, origin bottom left: axis-aligned bounds of the turned rectangle.
    ScreenRect screen_rect() const;
    Vec2 screen_center() const;
    // Exact for turned rectangles, edges included.
    bool contains(Vec2 screen_point) const;
    // A point of the rectangle given as fractions (0, 0) bottom left to (1, 1) top right, on screen.
    Vec2 screen_point(Vec2 fraction) const;

    // The nearest canvas at or above this object, or null.
    Canvas* canvas() const;
};

// The screen centre of the UIRect at an object path (World::find), if that object is active and
// has one. Scripts aim tap-widget with it.
std::optional<Vec2> widget_center(World& world, std::string_view path);

}  // namespace engine
