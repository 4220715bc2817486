#pragma once
// The interstitial timer. It comes with the publisher services.
#include "engine/reflect/Reflect.h"

namespace zelk {

class AdManager : public engine::Behaviour {
public:
    ZELK_COMPONENT(AdManager)
};

}  // namespace zelk
