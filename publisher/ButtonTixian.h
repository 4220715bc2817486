#pragma once
// The withdrawal button in the game's own interface, and the pointing finger of the packet window.
#include "engine/math/Vec.h"
#include "engine/reflect/Reflect.h"

namespace engine {
class Button;
class Transform;
}  // namespace engine

namespace zelk::HongbaoStarter {

// Shown (at its authored scale) only while the red-packet feature is enabled.
class ButtonTixian : public engine::Behaviour {
public:
    ZELK_COMPONENT(ButtonTixian)

    engine::Vec3 initScale{1, 1, 1};

    void OnClick();

protected:
    void awake() override;
    void update() override;
};

// Moves between two points and scales in real time, reversing at each end.
class FingerClick : public engine::Behaviour {
public:
    ZELK_COMPONENT(FingerClick)

    engine::Ref<engine::SceneObject> fingerPoint;
    engine::Vec2 point0{0, 0}, scale0{1, 1}, point1{0, 0}, scale1{1, 1};
    float clickSpeed = 0.5f;

protected:
    void awake() override;
    void update() override;

private:
    bool dirClick = true;
    float deltaDist = 0, deltaScale = 0;
};

}  // namespace zelk::HongbaoStarter
