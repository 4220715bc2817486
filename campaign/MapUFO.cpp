/*
 * Makes a map UFO grow in, bob between two heights and finally blow up. Enabling starts the
 * growth, start fixes the two ends of the bob, and update moves between them until dead is set.
 * ShootDownUFO sets that flag at once and leaves the explosion and removal to a delayed routine.
 */
#include "campaign/MapUFO.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Random.h"
#include "engine/math/Scalar.h"

namespace zelk {

using namespace engine;

void MapUFO::reflect(Fields<MapUFO>& f) {
    f.state("ufoLocalScale", &MapUFO::ufoLocalScale)
        .state("ufoScaleInTime", &MapUFO::ufoScaleInTime)
        .state("ufoScaling", &MapUFO::ufoScaling)
        .field("deathParticles", &MapUFO::deathParticles)
        .field("wobbleHeight", &MapUFO::wobbleHeight)
        .field("wobbleTime", &MapUFO::wobbleTime)
        .field("wobbleCurve", &MapUFO::wobbleCurve)
        .state("wobble0", &MapUFO::wobble0)
        .state("wobble1", &MapUFO::wobble1)
        .state("timer", &MapUFO::timer)
        .state("dead", &MapUFO::dead);
}
ZELK_REGISTER(MapUFO)

void MapUFO::on_enable() {
    // Noted before zeroing, as the growth aims for this scale.
    ufoLocalScale = transform().local_scale();
    transform().set_local_scale(Vec3::zero());
    if (!ufoScaling) scaleIn = start_routine(ScaleIn());
}

void MapUFO::on_disable() {
    // Hidden mid scale-in, the routine is gone: without this the UFO would come back at zero size.
    if (!ufoScaling) return;
    stop_routine(scaleIn);
    ufoScaling = false;
    transform().set_local_scale(ufoLocalScale);
}

Routine MapUFO::ScaleIn() {
    ufoScaling = true;
    for (float elapsed = 0; elapsed < ufoScaleInTime;) {
        elapsed += Time::delta();
        transform().set_local_scale(lerp(Vec3::zero(), ufoLocalScale, elapsed / ufoScaleInTime));
        co_await NextFrame{};
    }
    transform().set_local_scale(ufoLocalScale);
    ufoScaling = false;
}

void MapUFO::start() {
    wobble0 = transform().local_position();
    wobble1 = wobble0 + Vec3::up() * wobbleHeight;
    // A random point in the full up and down cycle keeps a group from bobbing in step; with
    // wobbleTime 1, a start at 1.5 is halfway down again.
    timer = Random::range(0.0f, 2 * wobbleTime);
}

void MapUFO::update() {
    if (dead) return;
    timer += Time::delta();
    // A zero stroke time would divide by zero: the UFO holds still at its low point.
    const float t = wobbleTime > 0 ? clamp01(wobbleCurve.evaluate(ping_pong(timer, wobbleTime) / wobbleTime)) : 0;
    transform().set_local_position(lerp(wobble0, wobble1, t));
}

void MapUFO::ShootDownUFO(float wait) {
    if (dead) return;
    // Set before the wait, not after it: the UFO stops bobbing right away, and a second call
    // cannot queue another explosion.
    dead = true;
    start_routine(ShootDown(wait));
}

Routine MapUFO::ShootDown(float wait) {
    co_await WaitSeconds{wait};
    if (SceneObject* boom = deathParticles.get()) {
        // Moved up beside the UFO so that its removal does not cut the explosion short.
        boom->set_parent(object().parent());
        boom->set_active(true);
    }
    world().destroy(object(), kDestroyDelay);
}

}  // namespace zelk
