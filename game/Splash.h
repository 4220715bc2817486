#pragma once
// The splash scene: fades its cover out, waits for build index 1 to load, fades back and lets it
// replace the splash.
#include "engine/reflect/Reflect.h"
#include "engine/ui/Image.h"

namespace zelk {

class Splash : public engine::Behaviour {
public:
    ZELK_COMPONENT(Splash)

    engine::Ref<engine::Image> foreGround;
    float fadeTime = 0.5f;

protected:
    void start() override;

private:
    engine::Routine Run();
};

}  // namespace zelk
