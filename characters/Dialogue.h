#pragma once
// One line of the alien king's rant: what he says, how he moves and looks while he says it, and
// the longest it stays up.
#include <string>

#include "characters/Character.h"
#include "characters/FaceControl.h"
#include "engine/reflect/Reflect.h"

namespace zelk {

class Dialogue {
public:
    ZELK_RECORD(Dialogue)

    std::string speech;
    Character::Anim animation = Character::Anim::Idle;
    FaceControl::FacialExpressions face = FaceControl::FacialExpressions::Smiling;
    float maxWaitTime = 0;
};

}  // namespace zelk
