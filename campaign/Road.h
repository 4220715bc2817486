#pragma once
// Scenery: a chain of road pieces sliding backwards for ever, a new piece growing in at the front
// while the last one shrinks away.
#include <vector>

#include "engine/math/Vec.h"
#include "engine/reflect/Reflect.h"

namespace zelk {

class Road : public engine::Behaviour {
public:
    ZELK_COMPONENT(Road)

    std::vector<engine::Ref<engine::SceneObject>> roadPieces;
    float roadLength = 1;
    float lengthTime = 1;

protected:
    void start() override;
    void update() override;

private:
    engine::Vec3 fullScale{1, 1, 1};
    engine::Vec3 zeroPosition;
    float lerpPosition = 0;
    float timer = 0;
};

}  // namespace zelk
