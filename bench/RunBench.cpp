// A scripted headless run: how many frames a second a scene of 1,000 updating objects advances,
// with scripted input, the interface's press routing and tweens in the frame.
#include <benchmark/benchmark.h>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/Script.h"
#include "engine/services/Log.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Interface.h"

namespace {

using namespace engine;

class Spinner : public Behaviour {
protected:
    void update() override { transform().set_local_rotation(Quat::euler(0, angle += 1.0f, 0)); }

private:
    float angle = 0;
};

void ScriptedRun1000Objects(benchmark::State& state) {
    Log::set_console_enabled(false);
    World world;
    world.set_fixed_frame_time(1.0 / 60);
    for (int i = 0; i < 1000; ++i) world.create("spinner").add_component<Spinner>();
    world.extension<Interface>();
    // Presses and drags all through the run, so input is never idle.
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "tap 540 1200\ndrag 100 100 900 900 0.5\n";
    ScriptPlayer::install(world, parse_input_script(text, "bench"));
    world.step();
    for (auto _ : state) world.step();
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel("goal: >= 10,000 frames per second");
}
BENCHMARK(ScriptedRun1000Objects)->Unit(benchmark::kMicrosecond);

}  // namespace
