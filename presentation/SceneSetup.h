#pragma once
// Set-up done once on a scene's first frame (an animator's starting pose, the camera's field of view
// for the screen's shape) and a frame-rate label for trying builds on a phone.
#include <deque>

#include "characters/Character.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/Text.h"

namespace zelk {

class SetAnim : public engine::Behaviour {
public:
    ZELK_COMPONENT(SetAnim)

    Character::Anim startAnim = Character::Anim::Idle;
    float offset = 0;

protected:
    void start() override;
};

// Taller screens get a wider vertical view so the scene's width still fits.
class CamSetting : public engine::Behaviour {
public:
    ZELK_COMPONENT(CamSetting)

protected:
    void start() override;
};

class ShowFrameRate : public engine::Behaviour {
public:
    ZELK_COMPONENT(ShowFrameRate)

    engine::Ref<engine::Text> display;
    float sampleTime = 0.1f;

protected:
    void start() override;
    void update() override;

private:
    std::deque<float> times_;
};

}  // namespace zelk
