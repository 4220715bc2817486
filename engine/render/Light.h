#pragma once
// A light the platform shines: a directional one along its object's forward, a point one from its
// position, a spot one as a cone along its forward.
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/reflect/Reflect.h"

namespace engine {

enum class LightType { Directional, Point, Spot };
ZELK_ENUM(LightType, Directional, Point, Spot)

class Light : public Behaviour {
public:
    ZELK_COMPONENT(Light)

    LightType type = LightType::Point;
    Color color = Color::white();
    float intensity = 1;
    float range = 10;      // point and spot: how far it reaches
    float spotAngle = 30;  // spot: the cone's full angle in degrees

protected:
    void on_enable() override;
    void on_disable() override;
};

}  // namespace engine
