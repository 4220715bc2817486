#pragma once
// A bird that flies round its waypoints for ever, flapping, turning towards each.
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/reflect/Reflect.h"

namespace zelk {

class Bird : public engine::Behaviour {
public:
    ZELK_COMPONENT(Bird)

    engine::Ref<engine::Animator> anim;
    int animOveride = 0;
    std::vector<engine::Ref<engine::SceneObject>> waypoints;
    float moveSpeed = 1.5f;
    float rotationSpeed = 360;
    int target = 0;  // the waypoint it flies to

protected:
    void start() override;

private:
    engine::Routine Fly();
};

}  // namespace zelk
