#pragma once
// A percentage standing in the 3D scene that bounces when it changes and shrinks away when hidden.
#include <string>

#include "engine/math/Vec.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/WorldText.h"

namespace zelk {

class BouncyNumberUpdate : public engine::Behaviour {
public:
    ZELK_COMPONENT(BouncyNumberUpdate)

    engine::Ref<engine::WorldText> number;
    engine::Vec3 startScale{1, 1, 1};
    engine::Vec3 bounceScale{1.1f, 1.1f, 1.1f};
    float bounceSpeed = 2;  // scale units per second
    int lastNumber = 100;

    void UpdateNumber(int newNumber);
    // Write only: whether the number grows back to startScale or shrinks to nothing.
    void set_ShowNumber(bool value) { showNumber = value; }

    // The text shown for `value` (0..100); on channels that unlock rewards differently, values up to
    // 80 read as still unlocking.
    static std::string NumberText(int value, bool xingtuChannel);

protected:
    void update() override;

private:
    bool showNumber = false;
};

}  // namespace zelk
