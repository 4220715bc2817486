/*
 * Animates a light through two routines run in sequence. StartCR waits a frame, finds the light
 * and notes its place, then hands over to LightCR. That one drifts from one set of random targets
 * to the next while the level counts aliens, then fades the light and ends. Nothing here starts it
 * again, so a count that rises after the fade has no effect.
 */
#include "presentation/UFOLightJiggle.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Random.h"
#include "engine/math/Scalar.h"
#include "game/GameControl.h"
#include "game/LevelControl.h"
#include "presentation/SceneryReport.h"

namespace zelk {

using namespace engine;

void UFOLightJiggle::reflect(Fields<UFOLightJiggle>& f) {
    f.field("rangeRange", &UFOLightJiggle::rangeRange)
        .field("intensityRange", &UFOLightJiggle::intensityRange)
        .field("changeEvery", &UFOLightJiggle::changeEvery)
        .field("colorRange", &UFOLightJiggle::colorRange)
        .field("wobbleRange", &UFOLightJiggle::wobbleRange)
        .state("myLight", &UFOLightJiggle::myLight)
        .state("startPosition", &UFOLightJiggle::startPosition);
}
ZELK_REGISTER(UFOLightJiggle)

namespace {

// Without a level (a scene run on its own before one registers) there is nobody to count.
int AliensLeft() {
    const LevelControl* level = GameControl::CurrentLevel();
    // A count of 0 ends the wobble and sends LightCR to its fade, at once if it comes at the
    // start.
    return level ? level->aliensLeft : 0;
}

}  // namespace

void UFOLightJiggle::start() { start_routine(StartCR()); }

Routine UFOLightJiggle::StartCR() {
    co_await NextFrame{};
    myLight = object().get_component<Light>();
    if (!myLight) {
        ReportScenery(*this, "UFOLightJiggle without a light");
        co_return;
    }
    // A world position: the light is held around this point even if its parent moves.
    startPosition = transform().position();
    start_routine(LightCR());
}

Routine UFOLightJiggle::LightCR() {
    while (AliensLeft() > 0) {
        const float cycle = Random::range(changeEvery.x, changeEvery.y);
        // Drawn around the fixed start rather than the current place, so the wobble cannot wander
        // further than wobbleRange.
        const Vec3 targetPosition = startPosition + Random::inside_unit_sphere() * wobbleRange;
        const float targetRange = Random::range(rangeRange.x, rangeRange.y);
        const float targetIntensity = Random::range(intensityRange.x, intensityRange.y);
        const Color targetColor = colorRange.Evaluate(Random::value());
        // Starting from the live values avoids a jump, because a cycle stops short of its targets:
        // with 0.1 s and a last step at 0.09 s, t ends at 0.9.
        const Vec3 fromPosition = transform().position();
        const float fromRange = myLight->range;
        const float fromIntensity = myLight->intensity;
        const Color fromColor = myLight->color;
        float elapsed = 0;
        // The second test breaks off a cycle as soon as the last alien is gone. A cycle of 0 skips
        // the body and so the division.
        while (elapsed < cycle && AliensLeft() >= 1) {
            const float t = clamp01(elapsed / cycle);
            transform().set_position(lerp(fromPosition, targetPosition, t));
            myLight->range = lerp(fromRange, targetRange, t);
            myLight->intensity = lerp(fromIntensity, targetIntensity, t);
            myLight->color = lerp(fromColor, targetColor, t);
            co_await NextFrame{};
            elapsed += Time::delta();
            // The light can disappear during a wait, so it is checked after each one before being
            // used again.
            if (!myLight) co_return;
        }
        // Yields even when the inner loop did not run, so a zero cycle cannot spin within a frame.
        co_await NextFrame{};
        if (!myLight) co_return;
    }
    const float from = myLight->intensity;
    float elapsed = 0;
    while (elapsed < 0.5f) {
        // Doubling maps the half second to 0..1, so at 0.25 s half the intensity is left.
        myLight->intensity = lerp(from, 0.0f, elapsed * 2);
        co_await NextFrame{};
        elapsed += Time::delta();
        if (!myLight) co_return;
    }
    // The last step stops short of the end, so zero is set outright.
    myLight->intensity = 0;
}

}  // namespace zelk
