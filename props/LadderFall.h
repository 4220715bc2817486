#pragma once
// A ladder that topples once the character holding it is dead or gone, firing a trigger part way.
#include "characters/Triggerable.h"
#include "engine/math/Curve.h"
#include "engine/math/Quat.h"
#include "engine/math/Vec.h"

namespace zelk {

class Character;

class LadderFall : public engine::Behaviour {
public:
    ZELK_COMPONENT(LadderFall)

    engine::Ref<Character> ladderHoldingCharacter;
    engine::Vec3 targetRotationVector{};
    float fallTime = 1;
    float triggerTime = 0.5f;
    engine::Curve fallCurve;
    engine::Ref<Triggerable> fallCharacterTrigger;
    engine::Quat startRotation{};
    engine::Quat targetRotation{};
    bool triggered = false;
    bool fallen = false;

protected:
    void start() override;

private:
    engine::Routine Fall();
    void FireTrigger();
};

}  // namespace zelk
