#pragma once
// Fades and locks a whole branch of the interface. Alphas multiply down the hierarchy; a group that
// is not interactable makes every Button and Toggle below it non-interactable; one that does not
// block raycasts lets presses through its widgets. A disabled group counts as absent.
#include "engine/core/Component.h"
#include "engine/reflect/Reflect.h"

namespace engine {

class FadeGroup : public Behaviour {
public:
    ZELK_COMPONENT(FadeGroup)

    float alpha = 1;  // 0..1
    bool interactable = true;
    bool blocksRaycasts = true;

    // Its own alpha times that of every group above.
    float effective_alpha() const { return alpha_at(object()); }

    // Over the enabled groups on `object` and above it.
    static float alpha_at(const SceneObject& object);
    static bool interactable_at(const SceneObject& object);
    static bool blocks_raycasts_at(const SceneObject& object);
};

}  // namespace engine
