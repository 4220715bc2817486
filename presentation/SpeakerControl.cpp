/*
 * Keeps two endless routines going, one per speaker group, each with its own list of beat
 * intervals. A routine waits out most of an interval, then calls Pulse once a frame with the
 * progress from 0 towards 1. Pulse scales the group's speakers, and for the big group also moves
 * this component's own transform. The small group leaves that position alone, so the two routines
 * do not fight over it.
 */
#include "presentation/SpeakerControl.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Scalar.h"
#include "presentation/SceneryReport.h"

namespace zelk {

using namespace engine;

void SpeakerControl::reflect(Fields<SpeakerControl>& f) {
    f.field("bigSpeakers", &SpeakerControl::bigSpeakers)
        .field("smallSpeakers", &SpeakerControl::smallSpeakers)
        .field("bigScale", &SpeakerControl::bigScale)
        .field("smallScale", &SpeakerControl::smallScale)
        .field("bigPulseTime", &SpeakerControl::bigPulseTime)
        .field("smallPulseTime", &SpeakerControl::smallPulseTime)
        .field("bigRhythm", &SpeakerControl::bigRhythm)
        .field("smallRhythm", &SpeakerControl::smallRhythm)
        .field("speakerBounce", &SpeakerControl::speakerBounce)
        .field("pulseCurve", &SpeakerControl::pulseCurve)
        .field("bounceCurve", &SpeakerControl::bounceCurve)
        .state("startPosition", &SpeakerControl::startPosition);
}
ZELK_REGISTER(SpeakerControl)

void SpeakerControl::start() {
    startPosition = transform().local_position();
    // Turns the authored offset into a position: a start of (2, 1, 0) with an offset of (0, 0.25,
    // 0) gives (2, 1.25, 0). Running this twice would add the start position again.
    speakerBounce = startPosition + speakerBounce;
    start_routine(RhythmCR(true));
    start_routine(RhythmCR(false));
}

Routine SpeakerControl::RhythmCR(bool big) {
    const int which = big ? 0 : 1;
    const std::vector<float>& rhythm = big ? bigRhythm : smallRhythm;
    if (rhythm.empty()) {
        // Nothing to keep time with; a loop over no beats would spin once a frame for nothing.
        ReportSceneryOnce(saidEmpty_[which], *this, big ? "SpeakerControl without a big rhythm" : "SpeakerControl without a small rhythm");
        co_return;
    }
    for (;;) {
        for (size_t i = 0; i < rhythm.size(); ++i) {
            const float pulseTime = big ? bigPulseTime : smallPulseTime;
            // The pulse takes up the end of the interval: 0.5 s with a 0.2 s pulse waits 0.3 s. An
            // interval shorter than the pulse waits 0, and the beat then lasts as long as the
            // pulse.
            co_await WaitSeconds{std::max(0.0f, rhythm[i] - std::max(0.0f, pulseTime))};
            // The wait above was then the full interval, so the rhythm still keeps time without a
            // pulse.
            if (!(pulseTime > 0)) {
                ReportSceneryOnce(saidTime_[which], *this, big ? "SpeakerControl big pulse time is 0" : "SpeakerControl small pulse time is 0");
                continue;
            }
            float elapsed = 0;
            while (elapsed < pulseTime) {
                Pulse(big, elapsed / pulseTime);
                co_await NextFrame{};
                elapsed += Time::delta();
            }
            // The last step falls short of progress 1, so the resting position is set exactly.
            if (big) transform().set_local_position(startPosition);
        }
        // Gives the frame back once per pass, even if the intervals and the pulse time are all
        // zero.
        co_await NextFrame{};
    }
}

void SpeakerControl::Pulse(bool big, float t) {
    const float pulse = clamp01(pulseCurve.evaluate(t));
    const Vec3 peak = big ? bigScale : smallScale;
    for (const Ref<SceneObject>& speaker : big ? bigSpeakers : smallSpeakers) {
        if (!speaker) {
            ReportSceneryOnce(saidSpeaker_[big ? 0 : 1], *this, "SpeakerControl speaker not set");
            continue;
        }
        // The scale runs from one, not from the speaker's authored scale: a peak of 1.5 at pulse
        // 0.5 gives 1.25.
        speaker->transform().set_local_scale(lerp(Vec3::one(), peak, pulse));
    }
    if (big) transform().set_local_position(lerp(startPosition, speakerBounce, clamp01(bounceCurve.evaluate(t))));
}

}  // namespace zelk
