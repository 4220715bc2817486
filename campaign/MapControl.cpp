#include "campaign/MapControl.h"

namespace zelk {

void MapControl::reflect(engine::Fields<MapControl>& f) { f.field("madeFrom", &MapControl::madeFrom); }
ZELK_REGISTER(MapControl)

}  // namespace zelk
