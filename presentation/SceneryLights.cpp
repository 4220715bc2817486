/*
 * Drives two kinds of scenery lamp. AlarmLight moves a light's intensity up and down along a
 * curve, and SmallLightFlash swaps a renderer's material at random intervals. Each settles in
 * start which component it drives, and reports and destroys itself when there is none.
 */
#include "presentation/SceneryLights.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/math/Random.h"
#include "engine/math/Scalar.h"
#include "presentation/SceneryReport.h"

namespace zelk {

using namespace engine;

void AlarmLight::reflect(Fields<AlarmLight>& f) {
    f.field("alarmLight", &AlarmLight::alarmLight)
        .field("pulseTime", &AlarmLight::pulseTime)
        .field("maxIntensity", &AlarmLight::maxIntensity)
        .field("startOn", &AlarmLight::startOn)
        .field("pulseCurve", &AlarmLight::pulseCurve)
        .state("clock", &AlarmLight::clock);
}
ZELK_REGISTER(AlarmLight)

void AlarmLight::start() {
    if (!alarmLight) alarmLight = object().get_component<Light>();
    if (!alarmLight) {
        ReportScenery(*this, "AlarmLight without a light");
        destroy(*this);
        return;
    }
    // Starting at pulseTime puts the swing at its far end, so the curve begins near 1 instead of
    // 0.
    clock = startOn ? pulseTime : 0;
}

void AlarmLight::update() {
    if (!alarmLight) return;
    // The negated test also turns away a NaN pulse time before the division below.
    if (!(pulseTime > 0)) {
        ReportSceneryOnce(saidTime_, *this, "AlarmLight pulse time is 0");
        return;
    }
    clock += Time::delta();
    // With pulseTime 2, a clock of 3 is on its way back at 1, so the curve is read at 0.5.
    alarmLight->intensity = maxIntensity * pulseCurve.evaluate(ping_pong(clock, pulseTime) / pulseTime);
}

void SmallLightFlash::reflect(Fields<SmallLightFlash>& f) {
    f.field("lightOffMat", &SmallLightFlash::lightOffMat)
        .field("lightOnMat", &SmallLightFlash::lightOnMat)
        .field("timeRange", &SmallLightFlash::timeRange)
        .state("meshRenderer", &SmallLightFlash::meshRenderer)
        .state("nextSwitch", &SmallLightFlash::nextSwitch)
        .state("lightOn", &SmallLightFlash::lightOn);
}
ZELK_REGISTER(SmallLightFlash)

void SmallLightFlash::start() {
    meshRenderer = object().get_component<MeshRenderer>();
    if (!meshRenderer) {
        ReportScenery(*this, "Mesh Renderer not found");
        destroy(*this);
        return;
    }
    // The first wait may be shorter than timeRange.x, which spreads out lamps that start together.
    nextSwitch = Time::time() + Random::range(0.0f, timeRange.y);
    Show(Random::value() < 0.5f);
}

void SmallLightFlash::update() {
    if (!meshRenderer || Time::time() < nextSwitch) return;
    Show(!lightOn);
    nextSwitch = Time::time() + Random::range(timeRange.x, timeRange.y);
}

void SmallLightFlash::Show(bool on) {
    // Recorded even when the material is missing, so the on and off rhythm carries on while the
    // lamp keeps its last material.
    lightOn = on;
    const AssetRef<Material>& material = on ? lightOnMat : lightOffMat;
    // An unset material would blank the lamp rather than switch it.
    if (!material) {
        ReportSceneryOnce(saidMaterial_, *this, on ? "SmallLightFlash light-on material not set" : "SmallLightFlash light-off material not set");
        return;
    }
    meshRenderer->set_shared_material(0, material);
}

}  // namespace zelk
