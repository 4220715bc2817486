#pragma once
// A jammer that blocks the scanner until it is zapped; its effects come with the characters.
#include "engine/math/Vec.h"
#include "engine/reflect/Reflect.h"

namespace zelk {

class Jammer : public engine::Behaviour {
public:
    ZELK_COMPONENT(Jammer)

    bool isJamming = true;
    engine::Vec3 shootOffset{};

    void JammerZapped() { isJamming = false; }  // its destruction effect comes with the jammers
};

}  // namespace zelk
