#pragma once
// One line of the alien king's rant: what he says, how he stands and looks meanwhile, and how long
// the line stays up when nobody taps.
#include <string>

#include "characters/Character.h"
#include "characters/FaceControl.h"
#include "engine/reflect/Reflect.h"

namespace zelk {

struct Dialogue {
    ZELK_RECORD(Dialogue)
    std::string speech;
    Character::Anim animation = Character::Anim::StandTalk;
    FaceControl::FacialExpressions face = FaceControl::FacialExpressions::Smug;
    float maxWaitTime = 4;
};

}  // namespace zelk
