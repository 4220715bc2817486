/*
 * Plays the king figure's behaviour frame by frame. The three switches choose moving, ranting or
 * dying and clear startPosReached, so update first slides kingBody back to its local origin,
 * restarts the shared timer and then plays the chosen mode. Hopping and ranting pose kingBody,
 * which leaves the figure's own transform free for an outside walker; dying turns that transform
 * itself. Once the fall is over, deathFinished stops all further updates until the object is
 * destroyed.
 */
#include "campaign/KingCounter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Quat.h"
#include "engine/math/Scalar.h"

namespace zelk {

using namespace engine;

namespace {

// Where t stands within a stroke of `length` seconds, 0..1; a zero stroke holds at its start.
float stroke(float t, float length) { return length > 0 ? repeat(t, length) / length : 0; }

}  // namespace

void KingCounter::reflect(Fields<KingCounter>& f) {
    f.state("moving", &KingCounter::moving)
        .state("ranting", &KingCounter::ranting)
        .state("dead", &KingCounter::dead)
        .state("deathFinished", &KingCounter::deathFinished)
        .state("startPosReached", &KingCounter::startPosReached)
        .field("kingBody", &KingCounter::kingBody)
        .field("startPosSpeed", &KingCounter::startPosSpeed)
        .field("moveBounceTime", &KingCounter::moveBounceTime)
        .field("rantBounceTime", &KingCounter::rantBounceTime)
        .field("moveBounceHeight", &KingCounter::moveBounceHeight)
        .field("rantBounceHeight", &KingCounter::rantBounceHeight)
        .field("rantBounceRotation", &KingCounter::rantBounceRotation)
        .field("rantLean", &KingCounter::rantLean)
        .field("bounceCurve", &KingCounter::bounceCurve)
        .state("rantBounceCounter", &KingCounter::rantBounceCounter)
        .state("timer", &KingCounter::timer)
        .state("curveEvaluation", &KingCounter::curveEvaluation)
        .state("nextParticles", &KingCounter::nextParticles)
        .field("rantLateralDistance", &KingCounter::rantLateralDistance)
        .field("angryParticles", &KingCounter::angryParticles)
        .field("killParticles", &KingCounter::killParticles)
        .field("killPivot", &KingCounter::killPivot);
}
ZELK_REGISTER(KingCounter)

void KingCounter::Moving(bool value) {
    moving = value;
    // Switching one mode on switches the other off; switching it off leaves the other untouched.
    if (value) ranting = false;
    // Cleared for false as well, so either call sends the body home and restarts the timer.
    startPosReached = false;
}

void KingCounter::Ranting(bool value) {
    ranting = value;
    if (value) moving = false;
    startPosReached = false;
}

// Death is one-way: false does not revive the king, it just asks for another slide to the origin.
void KingCounter::KillTheKing(bool value) {
    if (value) {
        moving = ranting = false;
        dead = true;
    }
    startPosReached = false;
}

void KingCounter::update() {
    if (deathFinished) return;
    const float dt = Time::delta();
    if (!startPosReached) {
        if (kingBody) {
            Transform& body = kingBody->transform();
            body.set_local_position(move_towards(body.local_position(), Vec3::zero(), startPosSpeed * dt));
        }
        // A figure without a body counts as settled at once, so dying can still run to its end.
        if (!kingBody || kingBody->transform().local_position() == Vec3::zero()) {
            if (kingBody) kingBody->transform().set_local_position(Vec3::zero());
            startPosReached = true;
            timer = 0;
            // Half a hop in, so the puff falls mid-hop: with 0.3 second hops the first is due at
            // 0.15 and the next about 0.3 later.
            nextParticles = rantBounceTime / 2;
        }
        return;
    }
    // Die needs the time before this step to tell how much of the fall lies inside the frame.
    const float before = timer;
    timer += dt;
    if (moving) {
        curveEvaluation = bounceCurve.evaluate(stroke(timer, moveBounceTime));
        if (kingBody) kingBody->transform().set_local_position({0, moveBounceHeight * curveEvaluation, 0});
    } else if (ranting) {
        Rant();
    } else if (dead) {
        Die(before);
    }
}

void KingCounter::Rant() {
    curveEvaluation = bounceCurve.evaluate(stroke(timer, rantBounceTime));
    const float e = curveEvaluation;
    if (kingBody) {
        Transform& body = kingBody->transform();
        body.set_local_position({rantLateralDistance * e, rantBounceHeight * e, 0});
        // Four hops a cycle: two twisting one way, two the other.
        rantBounceCounter = rantBounceTime > 0 ? std::fmod(std::floor(timer / rantBounceTime), 4.0f) : 0;
        // At 0.7 seconds with 0.3 second hops the counter is 2, so the third hop twists the other
        // way. Twist and lean carry opposite signs.
        const float side = rantBounceCounter < 2 ? 1.0f : -1.0f;
        body.set_local_rotation(Quat::euler(0, -side * rantBounceRotation * e, side * rantLean * e));
    }
    // Without a hop length there is no rhythm to puff to.
    if (rantBounceTime > 0 && timer >= nextParticles) {
        if (angryParticles) angryParticles->play();
        nextParticles = timer + rantBounceTime;
    }
}

void KingCounter::Die(float before) {
    // Exactly 90 degrees in all, however the frames fall.
    const float turned = std::min(timer, kTipOverTime) - std::min(before, kTipOverTime);
    // A frame running from 0.48 to 0.52 seconds counts for 0.02, or 3.6 degrees, which brings the
    // earlier 86.4 to 90.
    if (turned > 0) {
        Transform& t = transform();
        t.rotate_around(t.transform_point(killPivot), t.forward(), -kTipOverSpeed * turned);
    }
    if (timer < kTipOverTime) return;
    deathFinished = true;
    if (ParticleSystem* puff = killParticles.get()) {
        // Moved up beside the figure so that the puff is not destroyed along with it.
        puff->object().set_parent(object().parent());
        puff->object().set_active(true);
        puff->play();
    }
    world().destroy(object(), kDestroyDelay);
}

}  // namespace zelk
