/*
 * Turns a trigger into a visible object: Trigger and ResetTrigger both pass through SetActive,
 * which switches the referenced object on or off.
 */
#include "characters/ActivateObject.h"

#include "engine/core/SceneObject.h"
#include "engine/services/Log.h"
#include "game/GameControl.h"

namespace zelk {

using namespace engine;

void ActivateObject::reflect(Fields<ActivateObject>& f) {
    f.base<Triggerable>().field("objectToActivate", &ActivateObject::objectToActivate);
}
ZELK_REGISTER(ActivateObject)

void ActivateObject::Trigger() { SetActive(true); }
void ActivateObject::ResetTrigger() { SetActive(false); }

void ActivateObject::SetActive(bool active) {
    // Without an object each call logs and reports the warning again, then leaves with nothing
    // changed.
    if (!objectToActivate) {
        Log::warning("objectToActivate not set on ", to_string());
        GameControl::SubmitErrorToGA(ErrorSeverity::Warning, "objectToActivate not set", to_string());
        return;
    }
    objectToActivate->set_active(active);
}

}  // namespace zelk
