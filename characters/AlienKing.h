#pragma once
// The alien king, who takes several hits. The level runtime reads his hit points, the rescue his
// rant and rescue delay, his character the hit state.
#include "engine/reflect/Reflect.h"

namespace zelk {

class Character;

class AlienKing : public engine::Behaviour {
public:
    ZELK_COMPONENT(AlienKing)

    int hitPoints = 3;
    engine::Ref<Character> myCharacter;
    bool beingZapped = false;
    float rescueDelay = 2;  // seconds the rescue waits after the rant

    // One hit played out: knocked back, then up again while hit points remain.
    engine::Routine Zapped();
    engine::Routine Rant();
};

}  // namespace zelk
