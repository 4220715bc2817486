/*
 * Runs the splash as one coroutine: the next scene starts loading at once with its activation held
 * back, so the load overlaps the cover's fade out and the one second pause. The scene is let in
 * after the cover has faded back.
 */
#include "game/Splash.h"

#include "engine/content/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/math/Scalar.h"

namespace zelk {

using namespace engine;

void Splash::reflect(Fields<Splash>& f) {
    f.field("foreGround", &Splash::foreGround).field("fadeTime", &Splash::fadeTime);
}
ZELK_REGISTER(Splash)

void Splash::start() { start_routine(Run()); }

Routine Splash::Run() {
    const Color colour = foreGround ? foreGround->color : Color::black();
    std::shared_ptr<SceneLoad> load = world().extension<SceneManager>().load_async(1, LoadMode::Single);
    if (load) load->set_allow_scene_activation(false);
    auto fade = [&](float from, float to, float t) {
        if (!foreGround) return;
        Color c = colour;
        // With a fadeTime of 0.5, a timer of 0.125 on the way from 1 to 0 gives alpha 0.75. The
        // clamp absorbs the last frame's overshoot.
        c.a = from + (to - from) * clamp01(fadeTime > 0 ? t / fadeTime : 1);
        foreGround->color = c;
    };
    for (float timer = 0; timer < fadeTime;) {
        timer += Time::delta();
        fade(1, 0, timer);
        co_await NextFrame{};
    }
    co_await WaitSeconds{1};
    if (!load) co_return;
    // Failure ends the wait too, otherwise the routine would hang.
    co_await WaitUntil{[&load] { return load->progress() >= 0.9f || load->failed(); }};
    for (float timer = 0; timer < fadeTime;) {
        timer += Time::delta();
        fade(0, 1, timer);
        co_await NextFrame{};
    }
    load->set_allow_scene_activation(true);
}

}  // namespace zelk
