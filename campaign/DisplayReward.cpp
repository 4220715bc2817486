#include "campaign/DisplayReward.h"

namespace zelk {

void DisplayReward::reflect(engine::Fields<DisplayReward>&) {}
ZELK_REGISTER(DisplayReward)

}  // namespace zelk
