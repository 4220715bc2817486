#pragma once
// The alien king, who takes several hits. The level runtime reads only his hit points here.
#include "engine/reflect/Reflect.h"

namespace zelk {

class AlienKing : public engine::Behaviour {
public:
    ZELK_COMPONENT(AlienKing)

    int hitPoints = 3;
};

}  // namespace zelk
