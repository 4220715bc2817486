#pragma once
// The reward display of a level: the next gun skin and its progress. It comes with the rewards.
#include "engine/reflect/Reflect.h"

namespace zelk {

class DisplayReward : public engine::Behaviour {
public:
    ZELK_COMPONENT(DisplayReward)
};

}  // namespace zelk
