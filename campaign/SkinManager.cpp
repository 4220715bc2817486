#include "campaign/SkinManager.h"

namespace zelk {

void SkinManager::reflect(engine::Fields<SkinManager>&) {}
ZELK_REGISTER(SkinManager)

}  // namespace zelk
