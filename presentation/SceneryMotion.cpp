/*
 * Runs five small scenery behaviours off the game clock. The blinker and the two steady rotators
 * advance by the frame's delta, while the sway and the bounce compute their pose from the absolute
 * time, so they keep no phase of their own and two with equal settings move in step. The blinker
 * switches another object on and off; the rest write to their own transform. A missing target or a
 * cycle length that is not positive is reported once per component and does not stop the other
 * scenery.
 */
#include "presentation/SceneryMotion.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Scalar.h"
#include "presentation/SceneryReport.h"

namespace zelk {

using namespace engine;

void ObjectBlink::reflect(Fields<ObjectBlink>& f) {
    f.field("objectToBlink", &ObjectBlink::objectToBlink)
        .field("onTime", &ObjectBlink::onTime)
        .field("offTime", &ObjectBlink::offTime)
        .field("startTime", &ObjectBlink::startTime)
        .state("timer", &ObjectBlink::timer)
        .state("started", &ObjectBlink::started);
}
ZELK_REGISTER(ObjectBlink)

void ObjectBlink::on_enable() {
    // Re-enabling begins again with the startTime delay. The target itself is left alone, so one
    // that was showing stays visible until the next hide.
    timer = 0;
    started = false;
    shown_ = false;
}

void ObjectBlink::update() {
    if (!objectToBlink) {
        ReportSceneryOnce(saidTarget_, *this, "ObjectBlink object to blink not set");
        return;
    }
    timer += Time::delta();
    // With startTime 0, onTime 0.5 and offTime 1, the target shows on the first update, hides at
    // 0.5 s, and from then on is hidden for 1 s and shown for 0.5 s.
    const float showAt = started ? offTime : startTime;
    // The hide test comes first, so a frame long enough to skip the whole window hides the target
    // without showing it. The timer drops its overshoot, so cycles run up to a frame long.
    if (timer >= showAt + onTime) {
        objectToBlink->set_active(false);
        timer = 0;
        started = true;
        shown_ = false;
    } else if (timer >= showAt && !shown_) {
        // Once per cycle: a target that switches itself off early (a beam that is done) stays off.
        objectToBlink->set_active(true);
        shown_ = true;
    }
}

void GodRay::reflect(Fields<GodRay>& f) { f.field("rotation", &GodRay::rotation); }
ZELK_REGISTER(GodRay)

void GodRay::update() { transform().rotate(rotation * Time::delta()); }

void Spinner::reflect(Fields<Spinner>& f) { f.field("rotationVector", &Spinner::rotationVector); }
ZELK_REGISTER(Spinner)

void Spinner::update() { transform().rotate(rotationVector * Time::delta()); }

void UFORotate::reflect(Fields<UFORotate>& f) {
    f.field("minRotation", &UFORotate::minRotation)
        .field("maxRotation", &UFORotate::maxRotation)
        .field("rotationSpeeds", &UFORotate::rotationSpeeds)
        .field("xCurve", &UFORotate::xCurve)
        .field("yCurve", &UFORotate::yCurve)
        .field("zCurve", &UFORotate::zCurve);
}
ZELK_REGISTER(UFORotate)

void UFORotate::late_update() {
    const float now = Time::time();
    bool zeroCycle = false;
    // An axis with no cycle length holds the curve's start instead of dividing by zero.
    auto phase = [&](float cycle) {
        if (!(cycle > 0)) {
            zeroCycle = true;
            return 0.0f;
        }
        // A cycle of 4 s at time 10 wraps to 2, which is phase 0.5.
        return repeat(now, cycle) / cycle;
    };
    const Vec3 angles{lerp(minRotation.x, maxRotation.x, xCurve.evaluate(phase(rotationSpeeds.x))),
                      lerp(minRotation.y, maxRotation.y, yCurve.evaluate(phase(rotationSpeeds.y))),
                      lerp(minRotation.z, maxRotation.z, zCurve.evaluate(phase(rotationSpeeds.z)))};
    // The phases only raise a flag, so one report covers all three axes.
    if (zeroCycle) ReportSceneryOnce(saidSpeed_, *this, "UFORotate rotation speed is 0");
    transform().set_local_euler_angles(angles);
}

void ArrowBounce::reflect(Fields<ArrowBounce>& f) {
    f.field("bounceTime", &ArrowBounce::bounceTime)
        .field("bounceHeight", &ArrowBounce::bounceHeight)
        .field("bounceCurve", &ArrowBounce::bounceCurve)
        .field("xScaleCurve", &ArrowBounce::xScaleCurve)
        .field("yScaleCurve", &ArrowBounce::yScaleCurve)
        .state("startPos", &ArrowBounce::startPos)
        .state("jumpPos", &ArrowBounce::jumpPos);
}
ZELK_REGISTER(ArrowBounce)

void ArrowBounce::start() {
    // Both ends are fixed here: later changes to bounceHeight have no effect, and update()
    // overwrites any other move of the object.
    startPos = transform().local_position();
    jumpPos = startPos + Vec3{0, bounceHeight, 0};
}

void ArrowBounce::update() {
    if (!(bounceTime > 0)) {
        ReportSceneryOnce(saidTime_, *this, "ArrowBounce bounce time is 0");
        return;
    }
    const float s = repeat(Time::time(), bounceTime) / bounceTime;
    // Clamping keeps a curve that overshoots between the two ends; the scale curves below are used
    // as they are.
    transform().set_local_position(lerp(startPos, jumpPos, clamp01(bounceCurve.evaluate(s))));
    transform().set_local_scale({xScaleCurve.evaluate(s), yScaleCurve.evaluate(s), 1});
}

}  // namespace zelk
