#pragma once
// The alien king, who takes several hits. The level runtime reads his hit points, the rescue his
// rant and rescue delay.
#include "engine/reflect/Reflect.h"

namespace zelk {

class AlienKing : public engine::Behaviour {
public:
    ZELK_COMPONENT(AlienKing)

    int hitPoints = 3;
    float rescueDelay = 2;  // seconds the rescue waits after the rant

    engine::Routine Rant();
};

}  // namespace zelk
