#pragma once
#include <vector>

#include "engine/reflect/Reflect.h"
#include "engine/render/LineRenderer.h"

namespace zelk {

class Character;

// The aiming lines an alien shooter shows while it aims at the player.
class Crosshair : public engine::Behaviour {
public:
    ZELK_COMPONENT(Crosshair)

    std::vector<engine::Ref<engine::LineRenderer>> lines;
    engine::Ref<Character> shooter;
    float gunDistance = 1;

    void SetPositions();

protected:
    void start() override;
    void update() override;
};

}  // namespace zelk
