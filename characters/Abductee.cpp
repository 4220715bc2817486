/*
 * Runs a captive from wobbling to landing as a chain of routines. SetUp waits for the level, sets
 * the worried look and starts Captivity, which loops until Rescue raises a flag; the flag is
 * looked at once per frame, so Rescue itself moves nothing. Captivity then starts Count beside
 * itself, so the delay before counting runs from the release, not from the landing.
 */
#include "characters/Abductee.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/math/Random.h"
#include "engine/math/Scalar.h"
#include "game/GameControl.h"
#include "game/LevelControl.h"

namespace zelk {

using namespace engine;

void Abductee::reflect(Fields<Abductee>& f) {
    f.field("landPosition", &Abductee::landPosition)
        .field("body", &Abductee::body)
        .field("wobbleTime", &Abductee::wobbleTime)
        .field("wobbleCurve", &Abductee::wobbleCurve)
        .field("wobble0", &Abductee::wobble0)
        .field("wobble1", &Abductee::wobble1)
        .field("rescued", &Abductee::rescued)
        .field("landSpeed", &Abductee::landSpeed)
        .field("rescueCountDelay", &Abductee::rescueCountDelay)
        .field("celebration", &Abductee::celebration)
        .state("counted", &Abductee::counted)
        .state("landed", &Abductee::landed)
        .state("countStarted", &Abductee::countStarted);
}
ZELK_REGISTER(Abductee)

void Abductee::Rescue() { rescued = true; }

void Abductee::start() { start_routine(SetUp()); }

Routine Abductee::SetUp() {
    while (!GameControl::CurrentLevel()) co_await NextFrame();
    if (body && body->face) body->face->ChangeExpression(FaceControl::FacialExpressions::Worried);
    if (body && body->anim) body->anim->set_integer(Character::kAnimInt, static_cast<int>(Character::Anim::Floating));
    start_routine(Captivity());
}

Routine Abductee::Captivity() {
    // A random starting time keeps captives from wobbling in step. With a wobbleTime of 2, a timer
    // of 3 is folded back to 1, so p is 0.5.
    float timer = Random::range(0.0f, wobbleTime > 0 ? wobbleTime : 0.0f);
    while (!rescued) {
        timer += Time::delta();
        // A wobble time of zero holds the captive at its first spot.
        const float p = wobbleTime > 0 ? ping_pong(timer, wobbleTime) / wobbleTime : 0.0f;
        transform().set_local_position(lerp(wobble0, wobble1, wobbleCurve.evaluate(p)));
        co_await NextFrame();
    }
    // Freed again later (a second pod release) it is still counted once.
    if (!countStarted) {
        countStarted = true;
        start_routine(Count());
    }
    // Only the turn about the vertical axis is kept, so the citizen ends upright.
    const Quat landing = Quat::euler(0, transform().local_euler_angles().y, 0);
    // The exact comparison relies on move_towards reaching the target itself, which takes a
    // landSpeed above zero.
    while (transform().local_position() != landPosition) {
        transform().set_local_position(move_towards(transform().local_position(), landPosition, landSpeed * Time::delta()));
        transform().set_local_rotation(Quat::rotate_towards(transform().local_rotation(), landing, 1080 * Time::delta()));
        co_await NextFrame();
    }
    // The position may arrive before the turn is finished, so the final pose is set outright.
    transform().set_local_pose(landPosition, landing);
    landed = true;
    if (body && body->anim) body->anim->set_integer(Character::kAnimInt, static_cast<int>(celebration));
    if (body && body->face) body->face->ChangeExpression(FaceControl::FacialExpressions::Grinning);
}

Routine Abductee::Count() {
    co_await WaitSeconds{rescueCountDelay};
    counted = true;
    if (LevelControl* level = GameControl::CurrentLevel()) level->AbducteeRescued();
}

}  // namespace zelk
