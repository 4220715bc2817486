/*
 * Floats a text upward with one routine per rise. InitializeRiser sets the text, size and start,
 * then either rewinds the running routine or starts a new one. RiseCR reads startPos and timer
 * afresh on each step, which lets a rewind take effect in mid-rise. When done it switches its
 * object off, so the object must be made active again to be seen.
 */
#include "presentation/ScoreRiser.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Scalar.h"
#include "engine/services/Log.h"

namespace zelk {

using namespace engine;

void ScoreRiser::reflect(Fields<ScoreRiser>& f) {
    f.field("thisRect", &ScoreRiser::thisRect)
        .field("riserText", &ScoreRiser::riserText)
        .field("riseHeight", &ScoreRiser::riseHeight)
        .field("riseTime", &ScoreRiser::riseTime)
        .field("scaleCurve", &ScoreRiser::scaleCurve)
        .state("startPos", &ScoreRiser::startPos)
        .state("runningCR", &ScoreRiser::runningCR)
        .state("timer", &ScoreRiser::timer);
}
ZELK_REGISTER(ScoreRiser)

void ScoreRiser::InitializeRiser(Vec2 inStartPos, std::string inRiserText, float fontSize) {
    if (!thisRect) thisRect = object().get_component<UIRect>();
    if (!riserText) riserText = object().get_component<Text>();
    if (!thisRect || !riserText) {
        Log::warning("ScoreRiser without its rectangle or text: removing ", object().name());
        destroy(object());
        return;
    }
    startPos = inStartPos;
    thisRect->anchoredPosition = inStartPos;
    riserText->text = std::move(inRiserText);
    riserText->fontSize = static_cast<int>(std::lround(fontSize));
    // The flag alone would stay set when the object was switched off mid-rise, and the riser would
    // then never rise again.
    if (runningCR && riseRoutine_.running()) {
        timer = 0;
    } else {
        riseRoutine_ = start_routine(RiseCR());
    }
}

Routine ScoreRiser::RiseCR() {
    runningCR = true;
    timer = 0;
    // A riseTime of zero or less skips the loop and so the division. Otherwise t stays below 1: at
    // 0.4 s of 0.5 s, a height of 150 gives an offset of 120.
    while (timer < riseTime) {
        const float t = timer / riseTime;
        if (thisRect) {
            thisRect->anchoredPosition = startPos + Vec2{0, riseHeight * t};
            thisRect->transform().set_local_scale(Vec3::one() * clamp(scaleCurve.evaluate(t), 0.0f, 1.0f));
        }
        co_await NextFrame{};
        timer += Time::delta();
    }
    // Cleared before the object goes inactive, since that can stop this routine.
    runningCR = false;
    object().set_active(false);
}

}  // namespace zelk
