#pragma once
// Shows an object when triggered and hides it again on reset.
#include "characters/Triggerable.h"

namespace zelk {

class ActivateObject : public Triggerable {
public:
    ZELK_COMPONENT(ActivateObject)

    engine::Ref<engine::SceneObject> objectToActivate;

    void Trigger() override;
    void ResetTrigger() override;

private:
    void SetActive(bool active);
};

}  // namespace zelk
