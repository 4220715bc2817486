#pragma once
// A UFO hovering with a captive in its beam; triggered, it lets the captive go and climbs away
// with growing speed while the beam shrinks.
#include "characters/Triggerable.h"
#include "engine/math/Vec.h"

namespace zelk {

class Abductee;

class UFOAbductor : public Triggerable {
public:
    ZELK_COMPONENT(UFOAbductor)

    // Where the climb ends: this height, or this far from where it began for a UFO whose up axis
    // does not point high enough to get there.
    static constexpr float kEscapeHeight = 500;

    float standardWobble = 0.2f;
    float wobbleSpeed = 1;
    float escapeSpeed = 0;
    engine::Vec3 startPosition{};
    engine::Ref<engine::SceneObject> beam;
    engine::Ref<Abductee> abductee;
    bool rescue = false;
    bool escaped = false;

    void Trigger() override { rescue = true; }
    void ResetTrigger() override { rescue = false; }

protected:
    void start() override;

private:
    engine::Routine Fly();
};

}  // namespace zelk
