/*
 * Fires either a reusable laser beam or pooled zap copies, as on_enable decides: a laser that
 * spawns with a LazerScript leaves the pools unfilled, and failing that useNewLazers is cleared
 * and the pools are built from their templates. Pool copies are lent out in turn by Next,
 * inactive, and must be activated by the taker. ZapEffect plays when its object is enabled and
 * deactivates that object at the end, which leaves it ready to be shown again. on_disable destroys
 * the laser and the pools, so enabling again starts anew.
 */
#include "tools/RayGun.h"

#include <algorithm>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/external/Analytics.h"
#include "engine/math/Scalar.h"
#include "engine/services/Log.h"
#include "game/GameControl.h"

namespace zelk {

using namespace engine;

// -- RayGun -------------------------------------------------------------------------------------

void RayGun::reflect(Fields<RayGun>& f) {
    f.state("maxZaps", &RayGun::maxZaps)
        .state("zapCounter", &RayGun::zapCounter)
        .state("maxExplosions", &RayGun::maxExplosions)
        .state("explosionCounter", &RayGun::explosionCounter)
        .field("useNewLazers", &RayGun::useNewLazers)
        .field("zapTemplate", &RayGun::zapTemplate)
        .state("pooledZaps", &RayGun::pooledZaps)
        .field("explosionTemplate", &RayGun::explosionTemplate)
        .state("pooledExplosions", &RayGun::pooledExplosions)
        .field("lazerTemplate", &RayGun::lazerTemplate)
        .state("lazerScript", &RayGun::lazerScript)
        .field("barrelOffset", &RayGun::barrelOffset)
        .field("stowPosOffset", &RayGun::stowPosOffset)
        .field("stowRotOffset", &RayGun::stowRotOffset)
        .field("stowScaleOffset", &RayGun::stowScaleOffset)
        .field("gunSound", &RayGun::gunSound);
}
ZELK_REGISTER(RayGun)

void RayGun::on_enable() {
    if (useNewLazers) {
        if (!lazerTemplate) {
            Log::warning("no lazerPrefab");
        } else if (SceneObject* copy = instantiate(*lazerTemplate)) {
            lazerScript = copy->get_component_in_children<LazerScript>(true);
            if (!lazerScript) {
                Log::warning("no lazerScript");
                world().destroy(*copy);
            }
        }
        if (lazerScript) return;
        useNewLazers = false;
    }
    const std::string name = object().name();
    if (zapTemplate) {
        FillPool(*zapTemplate, maxZaps, pooledZaps);
    } else {
        Log::error("No Zap Prefab on " + name);
        GameControl::SubmitErrorToGA(ErrorSeverity::Error, "No Zap Prefab", name);
    }
    if (!explosionTemplate) {
        Log::error("No Explosion Prefab on " + name);
        // Zaps were handled first, so a missing explosion template does not stop the gun from
        // shooting.
        GameControl::SubmitErrorToGA(ErrorSeverity::Error, "No Explosion Prefab", name);
        return;
    }
    FillPool(*explosionTemplate, maxExplosions, pooledExplosions);
}

void RayGun::on_disable() {
    for (auto* pool : {&pooledZaps, &pooledExplosions}) {
        for (const Ref<SceneObject>& copy : *pool)
            if (copy) world().destroy(*copy);
        pool->clear();
    }
    // The next enabling spawns a fresh laser; this one would be left behind in the scene.
    if (lazerScript) world().destroy(lazerScript->object());
    lazerScript.reset();
}

void RayGun::FillPool(const Template& original, int count, std::vector<Ref<SceneObject>>& pool) {
    pool.clear();
    // Built inside a batch and hidden before it closes, so no copy wakes or plays until it is used.
    auto batch = world().batch();
    for (int i = 0; i < count; ++i)
        if (SceneObject* copy = instantiate(original)) {
            copy->set_active(false);
            pool.emplace_back(copy);
        }
}

SceneObject* RayGun::Next(std::vector<Ref<SceneObject>>& pool, int& counter) {
    if (pool.empty()) return nullptr;
    // Copies are taken in a ring: with three of them and the counter at 0, calls give 1, 2, then
    // 0. The copy may still be in use; turning it off lets the next activation run its on_enable
    // again.
    counter += 1;
    if (counter >= static_cast<int>(pool.size())) counter = 0;
    SceneObject* copy = pool[static_cast<size_t>(counter)].get();
    if (copy) copy->set_active(false);
    return copy;
}

SceneObject* RayGun::GetZap() { return Next(pooledZaps, zapCounter); }
SceneObject* RayGun::GetExplosion() { return Next(pooledExplosions, explosionCounter); }

Vec3 RayGun::Muzzle() const { return transform().position() + transform().forward() * barrelOffset; }

bool RayGun::IsFiring() const { return lazerScript && lazerScript->firing(); }

void RayGun::StartShooting(float distance, Vec3) {
    if (useNewLazers) {
        AudioManager::PlaySingleSound(gunSound, true);
        if (lazerScript) {
            const Transform& t = transform();
            // Distance counts from the muzzle: with barrelOffset 0.2 and distance 5 the beam runs
            // from 0.2 to 5.2 ahead of the gun.
            lazerScript->FireLazer(Muzzle(), t.position() + t.forward() * (barrelOffset + distance));
        }
        return;
    }
    if (AudioManager* audio = AudioManager::inst.get()) AudioManager::PlaySingleSound(audio->zap1SFX, true);
    SceneObject* zap = GetZap();
    if (!zap) return;
    // Parented for a moment so the pose can be given in the gun's frame, then released so the zap
    // does not follow later gun moves.
    zap->set_parent(&object(), false);
    // Thickness follows the distance up to 3: distance 2 gives a scale of 2, 2, 2 and distance 10
    // gives 3, 3, 10.
    const float thick = std::min(distance, 3.0f);
    zap->transform().set_local_pose(Vec3{0, 0, barrelOffset}, Quat{});
    zap->transform().set_local_scale(Vec3{thick, thick, distance});
    zap->set_parent(nullptr);
    // Comes last because a ZapEffect reads its full scale when it is enabled.
    zap->set_active(true);
}

void RayGun::LazerAimChangedWhileFiring(float distance) {
    if (!lazerScript) return;
    const Transform& t = transform();
    lazerScript->PlayerMovedWhileFiring(Muzzle(), t.position() + t.forward() * (barrelOffset + distance));
}

// -- ZapEffect ----------------------------------------------------------------------------------

void ZapEffect::reflect(Fields<ZapEffect>& f) {
    f.field("lifetime", &ZapEffect::lifetime)
        .field("scaleCurve", &ZapEffect::scaleCurve)
        .field("scaleAxes", &ZapEffect::scaleAxes)
        .state("shownScale", &ZapEffect::shownScale);
}
ZELK_REGISTER(ZapEffect)

void ZapEffect::on_enable() {
    shownScale = transform().local_scale();
    for (ParticleSystem* ps : object().get_components_in_children<ParticleSystem>(true)) {
        // Clearing first makes a reused copy play from the beginning, not on top of leftover
        // particles.
        ps->stop(ParticleStop::EmittingAndClear);
        ps->play();
    }
    start_routine(Run());
}

Routine ZapEffect::Run() {
    float t = 0;
    // At least one frame, so the copy is never hidden again inside the call that showed it.
    do {
        t += Time::delta();
        // A lifetime of zero or less reads the curve at 1, avoiding a division by zero.
        const float k = scaleCurve.evaluate(lifetime > 0 ? clamp01(t / lifetime) : 1.0f);
        // An axis weight of 0 ignores the curve and 1 follows it fully: k = 0.5 with weights 1, 1,
        // 0 turns a scale of 3, 3, 10 into 1.5, 1.5, 10.
        const Vec3 factor{lerp_unclamped(1.0f, k, scaleAxes.x), lerp_unclamped(1.0f, k, scaleAxes.y),
                          lerp_unclamped(1.0f, k, scaleAxes.z)};
        transform().set_local_scale(scale(shownScale, factor));
        co_await NextFrame{};
    } while (t < lifetime);
    // Restored before hiding, since on_enable would otherwise take the last animated scale as the
    // full one next time.
    transform().set_local_scale(shownScale);
    object().set_active(false);
}

}  // namespace zelk
