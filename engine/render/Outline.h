#pragma once
// An outline drawn around the renderers of its object and its children while enabled.
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/reflect/Reflect.h"

namespace engine {

class Outline : public Behaviour {
public:
    ZELK_COMPONENT(Outline)

    float outlineWidth = 2;  // in pixels; 0 draws nothing
    Color outlineColor = Color::white();

protected:
    void on_enable() override;
    void on_disable() override;
};

}  // namespace engine
