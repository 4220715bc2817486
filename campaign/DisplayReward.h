#pragma once
// The reward display of a level: the next gun skin and its progress. It comes with the rewards;
// until then these operations only count the progress, so the outcome flow runs as it will.
#include "engine/reflect/Reflect.h"

namespace zelk {

class Skin;

class DisplayReward : public engine::Behaviour {
public:
    ZELK_COMPONENT(DisplayReward)

    float ShowReward(bool victory, Skin* showSkin);
    float HideReward(bool victory);
    bool AddUnlockProgress(bool doubleProgress);
    float ReactToDecision(bool happyReaction, bool victory);
};

}  // namespace zelk
