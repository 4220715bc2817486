#include "characters/AlienKing.h"

namespace zelk {

void AlienKing::reflect(engine::Fields<AlienKing>& f) {
    f.field("hitPoints", &AlienKing::hitPoints).field("rescueDelay", &AlienKing::rescueDelay);
}
ZELK_REGISTER(AlienKing)

// The king's rant fills this in; until then it ends at once.
engine::Routine AlienKing::Rant() { co_return; }

}  // namespace zelk
