#pragma once
// Speakers pulsing to two rhythms: the big ones also bounce the whole stack on every beat.
#include <vector>

#include "engine/core/Routine.h"
#include "engine/math/Curve.h"
#include "engine/math/Vec.h"
#include "engine/reflect/Reflect.h"

namespace zelk {

class SpeakerControl : public engine::Behaviour {
public:
    ZELK_COMPONENT(SpeakerControl)

    std::vector<engine::Ref<engine::SceneObject>> bigSpeakers;
    std::vector<engine::Ref<engine::SceneObject>> smallSpeakers;
    engine::Vec3 bigScale{1, 1, 1};    // peak scales
    engine::Vec3 smallScale{1, 1, 1};
    float bigPulseTime = 0;            // seconds
    float smallPulseTime = 0;
    std::vector<float> bigRhythm;      // beat intervals in seconds
    std::vector<float> smallRhythm;
    engine::Vec3 speakerBounce{0, 0.25f, 0};  // an offset when authored, the bounce position once started
    engine::Curve pulseCurve;
    engine::Curve bounceCurve;

protected:
    void start() override;

private:
    engine::Routine RhythmCR(bool big);
    void Pulse(bool big, float t);

    engine::Vec3 startPosition;
    bool saidEmpty_[2] = {false, false};
    bool saidTime_[2] = {false, false};
    bool saidSpeaker_[2] = {false, false};
};

}  // namespace zelk
