/*
 * Plays one teleport beam per activation. on_enable stamps the time and starts the sound routine,
 * and update derives the whole picture from the elapsed share of teleportTime until it switches
 * the object off. Rings and glow share one height progress, ring scale follows the height reached,
 * and glow scale and light follow a separate curve. As no other progress is kept, enabling the
 * object again replays the beam from its start.
 */
#include "presentation/TeleportEffect.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Scalar.h"
#include "presentation/AudioManager.h"
#include "presentation/SceneryReport.h"

namespace zelk {

using namespace engine;

void TeleportEffect::reflect(Fields<TeleportEffect>& f) {
    f.field("teleportRings", &TeleportEffect::teleportRings)
        .field("ringHeights", &TeleportEffect::ringHeights)
        .field("centerHeight", &TeleportEffect::centerHeight)
        .field("ringStart", &TeleportEffect::ringStart)
        .field("teleportGlowObj", &TeleportEffect::teleportGlowObj)
        .field("glowLight", &TeleportEffect::glowLight)
        .field("teleportTime", &TeleportEffect::teleportTime)
        .field("ringHeightOverTime", &TeleportEffect::ringHeightOverTime)
        .field("ringScaleCurvebyHeight", &TeleportEffect::ringScaleCurvebyHeight)
        .field("glowScaleCurveOverTime", &TeleportEffect::glowScaleCurveOverTime)
        .state("startTime", &TeleportEffect::startTime);
}
ZELK_REGISTER(TeleportEffect)

void TeleportEffect::on_enable() {
    startTime = Time::time();
    start_routine(SoundCR());
}

Routine TeleportEffect::SoundCR() {
    // The sound falls at the middle of the beam, 0.6 s in for a time of 1.2 s.
    co_await WaitSeconds{teleportTime * 0.5f};
    if (AudioManager::inst) AudioManager::PlaySingleSound(AudioManager::inst->teleport, false);
}

void TeleportEffect::update() {
    const float elapsed = Time::time() - startTime;
    // Also the way out for a zero time, which the progress below would divide by.
    if (elapsed >= teleportTime) {
        object().set_active(false);
        return;
    }
    // The exit above leaves elapsed below a positive teleportTime here, so p stays under 1.
    const float p = elapsed / teleportTime;
    const float h = clamp01(ringHeightOverTime.evaluate(p));
    // Left unclamped for the light; the glow object's scale clamps its own copy.
    const float g = glowScaleCurveOverTime.evaluate(p);
    if (ringHeights.size() < teleportRings.size())
        ReportSceneryOnce(saidHeights_, *this, "TeleportEffect has fewer ring heights than rings");
    // The start height is the divisor for the ring scale, so at 0 the rings still move but keep
    // the scale they have.
    const bool scaleRings = ringStart.y != 0;
    if (!scaleRings) ReportSceneryOnce(saidStart_, *this, "TeleportEffect ring start height is 0");
    for (size_t i = 0; i < teleportRings.size(); ++i) {
        const Ref<SceneObject>& ring = teleportRings[i];
        if (!ring) {
            ReportSceneryOnce(saidRing_, *this, "TeleportEffect ring not set");
            continue;
        }
        // A ring without a height stays where it is, while the glow and the other rings carry on.
        if (i >= ringHeights.size()) continue;
        Transform& t = ring->transform();
        t.set_local_position(lerp(ringStart, ringHeights[i], h));
        if (scaleRings) {
            // Needs the position set just above. From a start height of 10 to a target of 2, h 0.5
            // puts the ring at 6 and reads the curve at 0.6.
            const float s = clamp01(ringScaleCurvebyHeight.evaluate(t.local_position().y / ringStart.y));
            t.set_local_scale({s, s, s});
        }
    }
    if (teleportGlowObj) {
        const float gs = clamp01(g);
        teleportGlowObj->transform().set_local_position(lerp(ringStart, centerHeight, h));
        teleportGlowObj->transform().set_local_scale({gs, 1, gs});
    }
    // A g of 0 gives intensity 0.5, and 0.5 gives 1.75.
    if (glowLight) glowLight->intensity = lerp(0.5f, 3.0f, g);
}

}  // namespace zelk
