// Level 1 as the player sees it with the scanner dragged over the crowd: one frame's step and
// drawing at 540x1200 offscreen. The browser build's benchmark (scripts/web --bench) plays the
// same script in headless Chromium, so the two figures stand side by side. Heap allocations are
// counted over the timed frames (the goal is none).
#include <benchmark/benchmark.h>
#include <GL/gl.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "bench/AllocationCounter.h"
#include "engine/Engine.h"
#include "engine/assets/Assets.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/input/Script.h"
#include "engine/services/App.h"
#include "engine/services/Log.h"
#include "platform/gl/OffscreenContext.h"
#include "game/LevelManager.h"
#include "platform/gl/Renderer.h"

namespace {

using namespace engine;

void Level1FrameWithTheScannerDragged(benchmark::State& state) {
    Log::set_console_enabled(false);
    std::string error;
    auto context = zelk::gl::OffscreenContext::create(540, 1200, &error);
    if (!context) return state.SkipWithError(error.c_str());
    context->make_current();
    Screen::set_size(540, 1200);
    // The run's preferences and save go to a folder of its own, gone afterwards.
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("zelk-level-bench-" + std::to_string(::getpid()));
    App::set_data_directory(data);
    const std::filesystem::path source(ZELK_SOURCE_DIR);
    Assets::set_root(source / "content");
    EngineSettings settings;
    settings.data_directory = data;
    settings.seed = 1;
    settings.fixed_frame_time = 1.0 / 60;
    {
        Engine engine(settings);
        World& world = engine.world();
        SceneManager& scenes = world.extension<SceneManager>();
        scenes.load_build_list();
        // The level plays inside the main scene, as on the page.
        if (!zelk::play_level_alone(world, source / "content/scenes/level-01.json"))
            return state.SkipWithError("no main scene to play the level in");
        InputScript script = load_input_script(source / "platform/web/tests/scan-level-1.txt");
        if (!script.ok()) return state.SkipWithError(script.error.c_str());
        ScriptPlayer::install(world, std::move(script));
        auto renderer = zelk::gl::Renderer::create(&error);
        if (!renderer) return state.SkipWithError(error.c_str());
        // The start screen and the walk in: not measured, as on the page.
        while (world.unscaled_time() < 6.1) {
            world.step();
            renderer->render(world, 540, 1200);
        }
        const long long before = zelk::bench::allocations();
        for (auto _ : state) {
            world.step();
            renderer->render(world, 540, 1200);
            glFinish();  // the software rasteriser's work, not only the submission
        }
        state.counters["draw_calls"] = renderer->stats().draw_calls;
        state.counters["allocations_per_frame"] =
            static_cast<double>(zelk::bench::allocations() - before) /
            static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
        state.SetLabel("the browser's figure: scripts/web --bench");
        renderer.reset();
    }
    App::reset_for_tests();
    Assets::set_root("content");
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
}
// The script drags for ten seconds after the walk in; the frames measured stay inside them.
BENCHMARK(Level1FrameWithTheScannerDragged)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(540);

}  // namespace
