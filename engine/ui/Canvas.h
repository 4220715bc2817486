#pragma once
// The root of an interface: covers the whole screen and scales its widgets from a reference
// resolution. Canvases with a higher sortOrder draw above, and take presses before, lower ones.
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Vec.h"
#include "engine/reflect/Reflect.h"

namespace engine {

class Canvas : public Behaviour {
public:
    ZELK_COMPONENT(Canvas)

    int sortOrder = 0;
    Vec2 referenceResolution{1080, 2400};
    // 0 scales by the width ratio, 1 by the height ratio, between them a logarithmic blend.
    float matchWidthOrHeight = 1;

    // Screen pixels per canvas unit for the current screen size; 1 when the reference is not positive.
    float scale_factor() const;
    // The canvas in its own units: (0, 0) to screen size / scale_factor.
    Vec2 size() const;

    // The world's active, enabled canvases, lowest sortOrder first (ties in hierarchy order).
    static std::vector<Canvas*> in_draw_order(World& world);

protected:
    void awake() override;
    void on_enable() override;
    void on_disable() override;
};

}  // namespace engine
