#pragma once
// A gun skin's display model on a reward stand: it spins, fills from its base with the unlock
// progress, reacts to the player's decision and shows off its laser.
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/Routine.h"
#include "engine/math/Vec.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/BodyRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "presentation/AudioManager.h"

namespace zelk {

class LazerScript;

class RewardModel : public engine::Behaviour {
public:
    ZELK_COMPONENT(RewardModel)

    // The fill contract every model and district material shares: band bottom and top as world
    // heights, and progress (0..1 partly filled, -1 locked, 2 complete).
    static const int kFillBottom;
    static const int kFillTop;
    static const int kFillProgress;

    engine::Vec3 rotationVector{0, 30, 0};  // degrees per second about its own axes
    engine::Ref<engine::SceneObject> childGO;
    engine::Ref<engine::Animator> anim;
    std::vector<engine::Ref<engine::BodyRenderer>> skinnedMeshRends;
    std::vector<engine::Ref<engine::MeshRenderer>> meshRends;
    engine::Vec3 firePowerDemoPos{-0.35f, 0, 0};
    engine::Vec3 firePowerDemoRot{0, 245, 0};
    engine::Vec3 firePowerDemoChildPos{0, 0, 0};
    engine::Vec3 firePowerDemoChildRot{0, 0, 0};
    engine::Ref<LazerScript> lazerDemo;
    engine::Vec3 lazerDistance{0, 0, 3};
    AudioClipInfo audioClip;

    void SetHeight(float lowHeight, float topHeight);
    void SetProgress(float progress);
    void DemonstrateFirepower(bool start);
    void SetAnimation(bool isHappy);

    bool demonstrating() const { return firePowerDemo; }
    bool demo_running() const { return demo.running(); }

protected:
    void start() override;
    void update() override;

private:
    void SetFloat(int id, float value);
    engine::Routine DemonstrateFirepowerCR();

    bool firePowerDemo = false;
    engine::RoutineHandle demo;
};

}  // namespace zelk
