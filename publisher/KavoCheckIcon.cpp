/*
 * Deactivates its own object whenever it is enabled while the switch reads exactly "0"; other
 * answers leave it shown.
 */
#include "publisher/KavoCheckIcon.h"

#include "engine/core/SceneObject.h"
#include "publisher/Kavo.h"

namespace zelk {

void KavoCheckIcon::reflect(engine::Fields<KavoCheckIcon>&) {}
ZELK_REGISTER(KavoCheckIcon)

void KavoCheckIcon::on_enable() {
    if (Kavo::CoreManager::Instance().GetCustomSwitch("vlogo") == "0") object().set_active(false);
}

}  // namespace zelk
