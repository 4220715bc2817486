#pragma once
// A picture drawn in its UIRect, tinted by its colour; fillAmount shows a part of it (0..1).
// With raycastTarget it blocks presses to what lies below, and a press on it goes to the Button or
// Toggle it belongs to.
#include "engine/assets/Asset.h"
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Picture.h"

namespace engine {

class Image : public Behaviour {
public:
    ZELK_COMPONENT(Image)

    AssetRef<Picture> picture;
    Color color = Color::white();
    float fillAmount = 1;
    bool raycastTarget = true;

    // The colour as drawn: alpha times that of the fade groups above.
    Color shown_color() const;

protected:
    void on_enable() override;
    void on_disable() override;
};

}  // namespace engine
