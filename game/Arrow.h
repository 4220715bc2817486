#pragma once
// The sweeping multiplier arrow of the more-coins panel. The panel's animation swings the needle
// over authored zones; `angel` is the multiplier of the zone under it, and while the arrow shows,
// the panel's amount reads the level's coins times that multiplier.
#include <vector>

#include "engine/reflect/Reflect.h"

namespace zelk {

// The needle's z turn from `from` to `to` degrees (local) pays `multiplier`.
struct ArrowZone {
    ZELK_RECORD(ArrowZone)
    float from = 0;
    float to = 0;
    int multiplier = 1;
};

class Arrow : public engine::Behaviour {
public:
    ZELK_COMPONENT(Arrow)

    int angel = 1;
    engine::Ref<engine::SceneObject> needle;  // the own object when not set
    std::vector<ArrowZone> zones;

    // The needle's local z turn in degrees, -180..180.
    float NeedleAngle() const;

protected:
    void update() override;
};

}  // namespace zelk
