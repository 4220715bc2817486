#pragma once
// Scenery that moves on its own: blinking objects, steady spinners, a swaying UFO and a bouncing
// arrow. Each runs on scaled game time.
#include "engine/math/Curve.h"
#include "engine/math/Vec.h"
#include "engine/reflect/Reflect.h"

namespace zelk {

class ObjectBlink : public engine::Behaviour {
public:
    ZELK_COMPONENT(ObjectBlink)

    engine::Ref<engine::SceneObject> objectToBlink;
    float onTime = 0.5f;
    float offTime = 1;
    float startTime = 0;  // before the first show

protected:
    void on_enable() override;
    void update() override;

private:
    float timer = 0;
    bool started = false;
    bool shown_ = false;
    bool saidTarget_ = false;
};

// Turns about its own axes by `rotation` degrees per second.
class GodRay : public engine::Behaviour {
public:
    ZELK_COMPONENT(GodRay)

    engine::Vec3 rotation{0, 0, 45};

protected:
    void update() override;
};

class Spinner : public engine::Behaviour {
public:
    ZELK_COMPONENT(Spinner)

    engine::Vec3 rotationVector;  // degrees per second about its own axes

protected:
    void update() override;
};

// Each local Euler angle sways between min and max along its curve, one cycle per rotation speed.
class UFORotate : public engine::Behaviour {
public:
    ZELK_COMPONENT(UFORotate)

    engine::Vec3 minRotation{-8, 0, -5};
    engine::Vec3 maxRotation{5, 360, 7};
    engine::Vec3 rotationSpeeds{1.2f, 4, 0.7f};  // seconds per cycle
    engine::Curve xCurve;
    engine::Curve yCurve;
    engine::Curve zCurve;

protected:
    void late_update() override;

private:
    bool saidSpeed_ = false;
};

class ArrowBounce : public engine::Behaviour {
public:
    ZELK_COMPONENT(ArrowBounce)

    float bounceTime = 1;
    float bounceHeight = 0;  // along the local up axis
    engine::Curve bounceCurve;
    engine::Curve xScaleCurve;
    engine::Curve yScaleCurve;

protected:
    void start() override;
    void update() override;

private:
    engine::Vec3 startPos;
    engine::Vec3 jumpPos;
    bool saidTime_ = false;
};

}  // namespace zelk
