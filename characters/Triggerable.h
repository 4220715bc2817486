#pragma once
// A scene object that waypoints, sequencer steps, scripted actions and watchers can fire.
#include "engine/reflect/Reflect.h"

namespace zelk {

class Triggerable : public engine::Behaviour {
public:
    ZELK_COMPONENT(Triggerable)

    virtual void Trigger() = 0;
    virtual void ResetTrigger() = 0;
};

}  // namespace zelk
