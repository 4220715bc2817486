#pragma once
// The little alien-king figure on the campaign map: it settles, hops along the district's path,
// then rants on the spot or is knocked over.
#include "engine/math/Curve.h"
#include "engine/math/Vec.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/ParticleSystem.h"

namespace zelk {

class KingCounter : public engine::Behaviour {
public:
    ZELK_COMPONENT(KingCounter)

    static constexpr float kTipOverTime = 0.5f;
    static constexpr float kTipOverSpeed = 180;     // degrees per second
    static constexpr float kDestroyDelay = 0.48f;  // after the knock-out puff starts

    engine::Ref<engine::SceneObject> kingBody;
    float startPosSpeed = 1;
    float moveBounceTime = 0.25f, rantBounceTime = 0.3f;
    float moveBounceHeight = 0.05f, rantBounceHeight = 0.05f;
    float rantBounceRotation = 20;
    float rantLean = 7;
    engine::Curve bounceCurve;
    float rantLateralDistance = 0;
    engine::Ref<engine::ParticleSystem> angryParticles, killParticles;
    engine::Vec3 killPivot{0.05f, 0, 0};

    // Write-only switches of the figure's behaviour.
    void Moving(bool value);
    void Ranting(bool value);
    void KillTheKing(bool value);

    bool is_moving() const { return moving; }
    bool is_ranting() const { return ranting; }
    bool is_dead() const { return dead; }
    bool death_finished() const { return deathFinished; }
    bool settled() const { return startPosReached; }

protected:
    void update() override;

private:
    void Rant();
    void Die(float before);

    bool moving = false, ranting = false, dead = false, deathFinished = false, startPosReached = false;
    float rantBounceCounter = 0, timer = 0, curveEvaluation = 0, nextParticles = 0;
};

}  // namespace zelk
