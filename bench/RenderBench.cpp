// Drawing the game's own bodies on this machine's software OpenGL (offscreen, 540x1200).
//
// Method: a headless game on the shipped content, drawn after every step the way the window
// does it. The crowd: the first level in its play mode with its citizens and alien copied up to
// 300 characters (both bodies, faces, scanner-aware parts) while the scanner is dragged across
// the street. The levels: each shipped level in its play mode with the scanner held. One frame
// of game work plus drawing per iteration, finished on the GPU (glFinish) so the rasteriser's
// work counts. Reported per frame next to each goal: draw calls, triangles, game work's and
// drawing's CPU time, and heap allocations (counted by a replaced operator new, over the timed frames).
//
// ZELK_BENCH_SHOTS=DIR writes each benchmark's last frame there as a PNG, to look at what was
// timed; ZELK_BENCH_SCREEN=WxH draws at another size (540x960 shows the 9:16 frame).
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "bench/AllocationCounter.h"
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
#include "platform/gl/OffscreenContext.h"
#include "platform/gl/Renderer.h"
#include "platform/gl/Screenshot.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;

using zelk::bench::kContent;

struct Size {
    int width = 540, height = 1200;
};
Size frame_size() {
    Size s;
    const char* env = std::getenv("ZELK_BENCH_SCREEN");
    int w = 0, h = 0;
    if (env && std::sscanf(env, "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 4096 && h <= 4096) s = {w, h};
    return s;
}

// The benchmarks' game session with an offscreen frame.
struct DrawnSession : zelk::bench::Session {
    explicit DrawnSession(const char* name, Size s = frame_size())
        : Session(name, s.width, s.height), width(s.width), height(s.height) {
        context = zelk::gl::OffscreenContext::create(width, height, &error);
        if (!context) return;
        context->make_current();
        renderer = zelk::gl::Renderer::create(&error);
    }
    ~DrawnSession() { renderer.reset(); }
    void frame() {
        const auto started = std::chrono::steady_clock::now();
        engine.world().step();
        game_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        const long long before = zelk::bench::allocations();
        renderer->render(engine.world(), width, height);
        glFinish();
        drawing_allocations += zelk::bench::allocations() - before;
    }
    void shoot(const std::string& benchmark) const {
        const char* dir = std::getenv("ZELK_BENCH_SHOTS");
        if (!dir || !*dir) return;
        const fs::path path = fs::path(dir) / (benchmark + "-" + std::to_string(width) + "x" + std::to_string(height) + ".png");
        std::string why;
        if (!zelk::gl::write_png(path, context->read_pixels(), width, height, &why)) std::fprintf(stderr, "%s\n", why.c_str());
    }

    int width, height;

    std::string error;
    std::unique_ptr<zelk::gl::OffscreenContext> context;
    std::unique_ptr<zelk::gl::Renderer> renderer;
    long long drawing_allocations = 0;
    double game_ms = 0;
};

// Times `frames` with the finger dragged across the screen's middle and reports the figures.
template <class Goal>
void run_drag(benchmark::State& state, DrawnSession& s, const std::string& shot, Goal goal) {
    // The finger's path in the 540-pixel-wide frame, scaled to the one drawn.
    const float kx = static_cast<float>(s.width) / 540;
    const float y = static_cast<float>(s.height) * 0.46f;
    s.input->press(static_cast<float>(s.width) / 2, y);
    float x = 100, dx = 7;
    const auto drag = [&] {
        x += dx;
        if (x < 75 || x > 465) dx = -dx;
        s.input->move(x * kx, y);
    };
    // One sweep there and back first, so caches, batches and layouts have seen every place.
    for (int i = 0; i < 120; ++i) {
        drag();
        s.frame();
    }
    s.shoot(shot);  // the same frame whatever the timing
    long long draw_calls = 0, triangles = 0, allocations = 0;
    double draw_ms = 0;
    s.drawing_allocations = 0;
    s.game_ms = 0;
    for (auto _ : state) {
        drag();
        const long long before = zelk::bench::allocations();
        s.frame();
        allocations += zelk::bench::allocations() - before;
        const zelk::gl::Renderer::Stats st = s.renderer->stats();
        draw_calls += st.draw_calls;
        triangles += st.triangles;
        draw_ms += st.cpu_ms;
    }
    s.input->release();
    const double n = static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.counters["draw_calls"] = static_cast<double>(draw_calls) / n;
    state.counters["triangles"] = static_cast<double>(triangles) / n;
    state.counters["draw_cpu_ms"] = draw_ms / n;
    state.counters["game_ms"] = s.game_ms / n;
    state.counters["allocations_per_frame"] = static_cast<double>(allocations) / n;
    state.counters["of_them_drawing"] = static_cast<double>(s.drawing_allocations) / n;
    state.SetLabel(goal);
}

void Crowd300WithScannerDragged(benchmark::State& state) {
    DrawnSession s("zelk-bench-render-crowd");
    if (!s.renderer) return state.SkipWithError(s.error.c_str());
    if (!s.play(kContent / "scenes/level-01.json")) return state.SkipWithError("the level did not reach Scanning");
    World& world = s.engine.world();
    // Copies of the level's own characters, in rows up the street.
    std::vector<SceneObject*> originals;
    for (zelk::Character* c : world.find_all<zelk::Character>()) originals.push_back(&c->object());
    if (originals.empty()) return state.SkipWithError("the level has no characters");
    const int target = 300;
    int count = static_cast<int>(originals.size());
    for (int i = 0; count < target; ++i, ++count) {
        SceneObject& original = *originals[static_cast<size_t>(i) % originals.size()];
        SceneObject* copy = instantiate(world, original, original.parent());
        copy->transform().set_position({-4.5f + static_cast<float>(i % 10), 0, 2.0f + static_cast<float>(i / 10)});
    }
    s.engine.run_frames(2);
    state.counters["characters"] = static_cast<double>(world.find_all<zelk::Character>().size());
    run_drag(state, s, "crowd300", "goals: <= 16 ms a frame, <= 60 draw calls, 0 allocations per frame");
}
BENCHMARK(Crowd300WithScannerDragged)->Unit(benchmark::kMillisecond)->UseRealTime();

void ShippedLevelWithScannerHeld(benchmark::State& state) {
    const std::string name = "scenes/level-0" + std::to_string(state.range(0)) + ".json";
    DrawnSession s("zelk-bench-render-level");
    if (!s.renderer) return state.SkipWithError(s.error.c_str());
    if (!s.play(kContent / name)) return state.SkipWithError((name + " did not reach Scanning").c_str());
    run_drag(state, s, "level-0" + std::to_string(state.range(0)), "goals: <= 30 draw calls, 0 allocations per frame");
}
BENCHMARK(ShippedLevelWithScannerHeld)->DenseRange(1, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
