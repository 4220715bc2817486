#pragma once
// A zappable device that blocks the scanner while it jams. Zapped, it stops jamming, leaves its
// explosions behind in the world and is removed a second later.
#include <vector>

#include "engine/math/Vec.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/ParticleSystem.h"

namespace zelk {

class Zappable;
class ZapAltAnimation;

class Jammer : public engine::Behaviour {
public:
    ZELK_COMPONENT(Jammer)

    bool isJamming = true;
    engine::Vec3 shootOffset{0, 2, 0};  // the laser's aim point, in the jammer's frame
    std::vector<engine::Ref<Zappable>> zappables;
    engine::Ref<ZapAltAnimation> zapAltAnim;
    std::vector<engine::Ref<engine::SceneObject>> explosions;
    engine::Ref<engine::ParticleSystem> particle;

    // A hit on a jamming jammer starts its destruction; any later hit does nothing.
    void JammerZapped();

protected:
    void start() override;

private:
    engine::Routine SetUp();
    engine::Routine Destruction();
};

}  // namespace zelk
