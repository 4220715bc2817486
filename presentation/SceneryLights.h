#pragma once
// Lights that keep the scenery busy: a pulsing alarm and small lamps flashing at random.
#include "engine/math/Curve.h"
#include "engine/math/Vec.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace zelk {

class AlarmLight : public engine::Behaviour {
public:
    ZELK_COMPONENT(AlarmLight)

    engine::Ref<engine::Light> alarmLight;  // the object's own light when not set
    float pulseTime = 3;
    float maxIntensity = 5;
    bool startOn = false;
    engine::Curve pulseCurve;

protected:
    void start() override;
    void update() override;

private:
    float clock = 0;
    bool saidTime_ = false;
};

class SmallLightFlash : public engine::Behaviour {
public:
    ZELK_COMPONENT(SmallLightFlash)

    engine::AssetRef<engine::Material> lightOffMat;
    engine::AssetRef<engine::Material> lightOnMat;
    engine::Vec2 timeRange;  // seconds between switches

protected:
    void start() override;
    void update() override;

private:
    void Show(bool on);

    engine::Ref<engine::MeshRenderer> meshRenderer;
    float nextSwitch = 0;
    bool lightOn = false;
    bool saidMaterial_ = false;
};

}  // namespace zelk
