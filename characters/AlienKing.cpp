#include "characters/AlienKing.h"

#include "characters/Character.h"

namespace zelk {

using namespace engine;

void AlienKing::reflect(Fields<AlienKing>& f) {
    f.field("hitPoints", &AlienKing::hitPoints)
        .field("myCharacter", &AlienKing::myCharacter)
        .field("beingZapped", &AlienKing::beingZapped)
        .field("rescueDelay", &AlienKing::rescueDelay);
}
ZELK_REGISTER(AlienKing)

// The king's own hit comes with the king; until then a hit knocks him down for its usual time.
Routine AlienKing::Zapped() {
    beingZapped = true;
    hitPoints -= 1;
    if (myCharacter) myCharacter->SetAnim(Character::Anim::Knock_Back);
    co_await WaitSeconds{3};
    if (myCharacter) myCharacter->ChangeExpression(FaceControl::FacialExpressions::Frowning);
    if (hitPoints <= 0) {
        beingZapped = false;
        co_return;
    }
    if (myCharacter) myCharacter->SetAnim(Character::Anim::Kip_Up);
    co_await WaitSeconds{1};
    beingZapped = false;
}

// The king's rant fills this in; until then it ends at once.
Routine AlienKing::Rant() { co_return; }

}  // namespace zelk
