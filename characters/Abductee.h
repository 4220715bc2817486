#pragma once
// A citizen held captive in a pod or a UFO's beam: it wobbles, worried, until freed, then lands,
// celebrates and is counted by the level.
#include "characters/Character.h"

namespace zelk {

class Abductee : public engine::Behaviour {
public:
    ZELK_COMPONENT(Abductee)

    engine::Vec3 landPosition{};
    engine::Ref<CharacterBody> body;
    float wobbleTime = 2;
    engine::Curve wobbleCurve;
    engine::Vec3 wobble0{};
    engine::Vec3 wobble1{};
    bool rescued = false;
    float landSpeed = 1;
    float rescueCountDelay = 0.25f;
    Character::Anim celebration = Character::Anim::DanceHandsUp;
    bool counted = false;
    bool landed = false;

    void Rescue();

protected:
    void start() override;

private:
    engine::Routine SetUp();
    engine::Routine Captivity();
    engine::Routine Count();

    bool countStarted = false;
};

}  // namespace zelk
