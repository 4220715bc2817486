#pragma once
// The x-ray scanner tool. The level runtime only holds it; its behaviour comes with the tools.
#include "engine/reflect/Reflect.h"

namespace zelk {

class Scanner : public engine::Behaviour {
public:
    ZELK_COMPONENT(Scanner)
};

}  // namespace zelk
