#pragma once
// Shows the level manager's A/B indicator text in the text on its own object.
#include "engine/reflect/Reflect.h"

namespace engine {
class Text;
}

namespace zelk {

class ABMessageUpdater : public engine::Behaviour {
public:
    ZELK_COMPONENT(ABMessageUpdater)

protected:
    void awake() override;
    void update() override;

private:
    engine::Ref<engine::Text> text;
};

}  // namespace zelk
