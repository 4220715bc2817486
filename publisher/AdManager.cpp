#include "publisher/AdManager.h"

namespace zelk {

void AdManager::reflect(engine::Fields<AdManager>&) {}
ZELK_REGISTER(AdManager)

}  // namespace zelk
