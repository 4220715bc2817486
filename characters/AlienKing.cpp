#include "characters/AlienKing.h"

namespace zelk {

void AlienKing::reflect(engine::Fields<AlienKing>& f) { f.field("hitPoints", &AlienKing::hitPoints); }
ZELK_REGISTER(AlienKing)

}  // namespace zelk
