#pragma once
// A hit volume: a trigger collider on a character body or a jammer. Armed, it sits on the
// zappable layer and is registered with the level runtime together with its owner, which is how a
// ray-gun hit finds what was shot.
#include "engine/physics/Collider.h"
#include "engine/reflect/Reflect.h"

namespace zelk {

class Character;
class Jammer;

class Zappable : public engine::Behaviour {
public:
    ZELK_COMPONENT(Zappable)

    static constexpr int kZappableLayer = 10;

    engine::Ref<engine::Collider> coll;  // authored, or the collider on the same object

    void InitZappable(Character* attachedCharacter);
    void InitZappable(Jammer* attachedJammer);
    // The registration stays; a disabled collider cannot be hit.
    void DisableZappable();

protected:
    void start() override;

private:
    // Finds the collider and makes it a trigger. Also done when armed before the first frame, so
    // an owner that arms on its own first frame is never left unhittable by update order.
    void Resolve();
    // Enables the collider and moves to the zappable layer; false without a collider.
    bool Arm();

    bool resolved = false;
};

}  // namespace zelk
