// The game's own work per frame, headless (no drawing). First: the shipped first level with 300
// characters (both bodies, faces, scanner-aware parts, hit volumes) while the scanner is dragged
// across the street. Method: load the level, press start, wait for the play mode, copy the
// level's citizens and alien up to 300 characters, then time one frame per iteration with the
// finger moving every frame. Reported per frame and per character.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "characters/Character.h"
#include "engine/Engine.h"
#include "engine/assets/Assets.h"
#include "engine/content/SceneManager.h"
#include "engine/content/Template.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/external/Services.h"
#include "engine/input/Input.h"
#include "engine/services/Log.h"
#include "bench/BenchSession.h"
#include "game/GameControl.h"
#include "game/LevelManager.h"
#include "game/UIControl.h"
#include "tools/LazerScript.h"
#include "tools/ZapTester.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;


using Session = zelk::bench::Session;
using zelk::bench::kContent;

void ScannerDragAcross300Characters(benchmark::State& state) {
    Session session("zelk-bench-game", 1080, 2400);
    Engine& engine = session.engine;
    World& world = engine.world();
    TestInputSource& input = *session.input;
    if (!session.play(kContent / "scenes/level-01.json")) {
        state.SkipWithError("the level did not reach Scanning");
        return;
    }
    // Copies of the level's own characters, in rows up the street.
    std::vector<SceneObject*> originals;
    for (zelk::Character* c : world.find_all<zelk::Character>()) originals.push_back(&c->object());
    const int target = 300;
    int count = static_cast<int>(originals.size());
    for (int i = 0; count < target; ++i, ++count) {
        SceneObject& original = *originals[static_cast<size_t>(i) % originals.size()];
        SceneObject* copy = instantiate(world, original, original.parent());
        copy->transform().set_position({-4.5f + static_cast<float>(i % 10), 0, 2.0f + static_cast<float>(i / 10)});
    }
    engine.run_frames(2);
    input.press(540, 1100);
    world.step();
    float x = 200;
    float dx = 13;
    for (auto _ : state) {
        x += dx;
        if (x < 150 || x > 930) dx = -dx;
        input.move(x, 1100);
        world.step();
    }
    input.release();
    world.step();
    state.counters["characters"] = static_cast<double>(world.find_all<zelk::Character>().size());
    state.counters["per_character"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * target, benchmark::Counter::kIsRate |
                                                                                 benchmark::Counter::kInvert);
    state.SetLabel("goal: <= 1 ms a frame of game work");
}
BENCHMARK(ScannerDragAcross300Characters)->Unit(benchmark::kMicrosecond);

// The laser stress scene: 1,000 lasers fired at once, each run lasting its laser time; the finger
// presses again whenever the volley has ended, so every timed frame has lasers firing. Method:
// load the scene, wait for its lasers to exist, then time one frame per iteration.
void ZapTester1000Lasers(benchmark::State& state) {
    Session session("zelk-bench-zap", 1080, 2400);
    Engine& engine = session.engine;
    World& world = engine.world();
    TestInputSource& input = *session.input;
    world.extension<SceneManager>().load_file(kContent / "scenes/zap-tester.json");
    engine.run_frames(3);
    zelk::ZapTester* tester = world.find_first<zelk::ZapTester>();
    if (!tester || tester->lazer_scripts().size() < 1000) {
        state.SkipWithError("the zap tester scene has no 1,000 lasers");
        return;
    }
    auto firing = [&] {
        int n = 0;
        for (const auto& l : tester->lazer_scripts()) n += l && l->firing();
        return n;
    };
    int64_t frames_firing = 0, lasers_firing = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (firing() == 0) {
            input.press(540, 1200);
            input.release();
        }
        state.ResumeTiming();
        world.step();
        state.PauseTiming();
        const int n = firing();
        frames_firing += n > 0;
        lasers_firing += n;
        state.ResumeTiming();
    }
    state.counters["lasers_firing_per_frame"] =
        static_cast<double>(lasers_firing) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.counters["share_of_frames_firing"] =
        static_cast<double>(frames_firing) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.SetLabel("goal: <= 2 ms a frame of game work");
}
BENCHMARK(ZapTester1000Lasers)->Unit(benchmark::kMicrosecond);

}  // namespace
