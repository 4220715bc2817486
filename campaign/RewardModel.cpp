/*
 * Turns a reward model on its stand, passes fill values to its materials, triggers its reactions
 * and can run a firing demonstration. The demonstration is one routine that moves the model to a
 * demo pose, fires at intervals and moves it back. The flag firePowerDemo links the parts: while
 * set, it stops the turning in update and keeps the firing loop alive, so clearing it is how the
 * routine is told to return.
 */
#include "campaign/RewardModel.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Quat.h"
#include "engine/math/Scalar.h"
#include "engine/render/Material.h"
#include "engine/render/FillMaterial.h"
#include "tools/LazerScript.h"

namespace zelk {

using namespace engine;

const int RewardModel::kFillBottom = Material::property_id(fill_material::kFillBottom);
const int RewardModel::kFillTop = Material::property_id(fill_material::kFillTop);
const int RewardModel::kFillProgress = Material::property_id(fill_material::kFillProgress);

void RewardModel::reflect(Fields<RewardModel>& f) {
    f.field("rotationVector", &RewardModel::rotationVector)
        .field("childGO", &RewardModel::childGO)
        .field("anim", &RewardModel::anim)
        .field("skinnedMeshRends", &RewardModel::skinnedMeshRends)
        .field("meshRends", &RewardModel::meshRends)
        .state("firePowerDemo", &RewardModel::firePowerDemo)
        .field("firePowerDemoPos", &RewardModel::firePowerDemoPos)
        .field("firePowerDemoRot", &RewardModel::firePowerDemoRot)
        .field("firePowerDemoChildPos", &RewardModel::firePowerDemoChildPos)
        .field("firePowerDemoChildRot", &RewardModel::firePowerDemoChildRot)
        .field("lazerDemo", &RewardModel::lazerDemo)
        .field("lazerDistance", &RewardModel::lazerDistance)
        .field("audioClip", &RewardModel::audioClip);
}
ZELK_REGISTER(RewardModel)

void RewardModel::start() {
    // An animator assigned beforehand wins; otherwise one is looked for on the same object.
    if (!anim) anim = object().get_component<Animator>();
}

void RewardModel::update() {
    // The demonstration sets the rotation itself, and turning on top would pull against its pose.
    if (!firePowerDemo) transform().rotate(rotationVector * Time::delta());
}

void RewardModel::SetFloat(int id, float value) {
    auto set = [&](Renderer* r) {
        if (!r) return;
        for (const auto& m : r->materials())
            if (m) m->set_float(id, value);
    };
    for (const Ref<BodyRenderer>& r : skinnedMeshRends) set(r.get());
    for (const Ref<MeshRenderer>& r : meshRends) set(r.get());
}

void RewardModel::SetHeight(float lowHeight, float topHeight) {
    SetFloat(kFillBottom, lowHeight);
    SetFloat(kFillTop, topHeight);
}

void RewardModel::SetProgress(float progress) { SetFloat(kFillProgress, progress); }

void RewardModel::SetAnimation(bool isHappy) {
    if (anim) anim->set_trigger(isHappy ? "Happy" : "Sad");
}

void RewardModel::DemonstrateFirepower(bool start) {
    if (!start) {
        // Stopping just clears the flag: the routine finishes any move to the demo pose, then
        // returns by itself.
        firePowerDemo = false;
        return;
    }
    // A start is ignored while an earlier run is still going, its way back included, so the home
    // pose is not recorded mid-move.
    if (lazerDemo && !demo.running()) demo = start_routine(DemonstrateFirepowerCR());
}

Routine RewardModel::DemonstrateFirepowerCR() {
    firePowerDemo = true;
    Transform& t = transform();
    // The pose at this moment is the one returned to, since turning may have left the model at any
    // angle.
    const Vec3 homePos = t.local_position();
    const Quat homeRot = t.local_rotation();
    Vec3 childHomePos;
    Quat childHomeRot;
    if (childGO) {
        childHomePos = childGO->transform().local_position();
        childHomeRot = childGO->transform().local_rotation();
    }
    const Quat demoRot = Quat::euler(firePowerDemoRot), childDemoRot = Quat::euler(firePowerDemoChildRot);
    // Over one second from `from` to `to` (or back), one step per frame.
    auto pose = [&](float f, bool out) {
        // After 0.25 seconds k is 0.25 on the way out and 0.75 on the way back.
        const float k = out ? f : 1 - f;
        t.set_local_position(lerp(homePos, firePowerDemoPos, k));
        t.set_local_rotation(Quat::slerp(homeRot, demoRot, k));
        if (childGO) {
            childGO->transform().set_local_position(lerp(childHomePos, firePowerDemoChildPos, k));
            childGO->transform().set_local_rotation(Quat::slerp(childHomeRot, childDemoRot, k));
        }
    };
    for (float elapsed = 0; elapsed < 1;) {
        elapsed += Time::delta();
        pose(clamp01(elapsed), true);
        co_await NextFrame{};
    }

    Vec3 beamEnd;
    // Worked out once the demo pose is reached, as earlier the beam would aim from the resting
    // pose. lazerDistance is an offset in the laser's own axes, turned here into world directions.
    if (lazerDemo) beamEnd = lazerDemo->transform().position() + lazerDemo->transform().rotation() * lazerDistance;
    while (firePowerDemo) {
        // Without a clip neither the beam nor the sound is played.
        if (lazerDemo && audioClip.audioClip) {
            lazerDemo->FireLazer(lazerDemo->transform().position(), beamEnd);
            AudioManager::PlaySingleSound(audioClip, false);
        }
        const float began = Time::time();
        // The flag is part of the condition so that a stop need not sit out the three seconds; the
        // extra frame below adds slightly to the gap between shots.
        co_await WaitUntil{[this, began] { return !firePowerDemo || Time::time() - began >= 3; }};
        co_await NextFrame{};
    }

    for (float elapsed = 0; elapsed < 1;) {
        elapsed += Time::delta();
        pose(clamp01(elapsed), false);
        co_await NextFrame{};
    }
    firePowerDemo = false;
}

}  // namespace zelk
