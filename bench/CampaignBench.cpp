// The campaign's speed, headless at the game's fixed frame time, one line per level of the build
// list (registered from content/build.json, so new levels are measured without a change here):
//
// - LevelLoad/<scene>: from the request (the level manager reloading the level, as a retry does,
//   inside the main scene) to the level-start screen of the new level: the wall time of every frame
//   in between, load and interface transitions included. Goal: <= 50 ms. The counter
//   cold_ms_with_main_scene is the session's first load: the main scene and the level together.
// - LevelDrag/<scene>: the game's work in one frame while the finger drags the scanner back and
//   forth over the middle of the screen (in an action level the gun is in hand: the drag pans).
//   Goal: <= 0.2 ms for the densest level, on one core.
// - CampaignAutoplayed: one pass over funnel 0, every offer accepted (so the special levels play),
//   autoplayed from the splash: game seconds per wall second, the multiple of real time. Goal: >= 100.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Autoplayer.h"
#include "bench/BenchSession.h"
#include "characters/Character.h"
#include "engine/content/SceneManager.h"
#include "engine/core/World.h"
#include "engine/services/App.h"
#include "game/GameControl.h"
#include "game/LevelControl.h"
#include "game/LevelManager.h"
#include "game/UIControl.h"
#include "tools/Scanner.h"

namespace bench {
void register_campaign_benchmarks();
}

namespace {

using namespace engine;
using zelk::bench::kContent;
using zelk::bench::Session;

// The level-start screen of a level other than `old` is up.
bool at_start_screen(const Ref<zelk::LevelControl>& old) {
    zelk::LevelControl* cur = zelk::GameControl::CurrentLevel();
    zelk::UIControl* ui = zelk::UIControl::inst.get();
    return cur && cur != old.get() && ui && ui->levelStartUI && ui->levelStartUI->object().active_in_hierarchy() &&
           zelk::GameControl::currentMode() == zelk::GameMode::Waiting;
}

// Plays `file` inside the main scene up to its level-start screen; false when it never comes.
bool up_to_start_screen(Session& session, const std::string& file) {
    World& world = session.engine.world();
    world.extension<SceneManager>().load_build_list();
    if (!zelk::play_level_alone(world, kContent / file)) return false;
    for (int i = 0; i < 1200 && !at_start_screen({}); ++i) world.step();
    return at_start_screen({});
}

// Presses start and waits for the play mode.
bool into_play(World& world) {
    if (!zelk::UIControl::inst) return false;
    zelk::UIControl::inst->StartLevel();
    for (int i = 0; i < 900 && zelk::GameControl::currentMode() == zelk::GameMode::Waiting; ++i) world.step();
    return zelk::GameControl::currentMode() != zelk::GameMode::Waiting;
}

void LevelLoad(benchmark::State& state, const std::string& file) {
    Session session("zelk-bench-load", 1080, 2400);
    World& world = session.engine.world();
    // The first load of the session reads the main scene and the level's files cold.
    const auto cold_start = std::chrono::steady_clock::now();
    if (!up_to_start_screen(session, file)) return state.SkipWithError("the level-start screen never came");
    const std::chrono::duration<double, std::milli> cold = std::chrono::steady_clock::now() - cold_start;
    int64_t frames = 0;
    for (auto _ : state) {
        // From play, as a retry leaves: the start screen is down until the new level raises it.
        state.PauseTiming();
        const bool playing = into_play(world);
        state.ResumeTiming();
        if (!playing) return state.SkipWithError("the level never came into play");
        Ref<zelk::LevelControl> old = zelk::GameControl::CurrentLevel();
        zelk::GameControl::inst->levelManager->ReloadScene(false, false);
        int n = 0;
        while (!at_start_screen(old) && n < 1200) world.step(), ++n;
        if (n >= 1200) return state.SkipWithError("the reloaded level's start screen never came");
        frames += n;
    }
    state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.counters["cold_ms_with_main_scene"] = cold.count();
    state.SetLabel("goal: <= 50 ms");
    zelk::LevelManager::standaloneScene.clear();
}

void LevelDrag(benchmark::State& state, const std::string& file) {
    Session session("zelk-bench-drag", 1080, 2400);
    World& world = session.engine.world();
    if (!up_to_start_screen(session, file)) return state.SkipWithError("the level-start screen never came");
    if (!into_play(world)) return state.SkipWithError("the level never came into play");
    for (int i = 0; i < 900 && zelk::GameControl::currentMode() == zelk::GameMode::Swapping; ++i) world.step();
    // The middle band, where the held finger does not turn the view.
    TestInputSource& input = *session.input;
    input.press(540, 1100);
    world.step();
    float x = 400, y = 1100, dx = 9, dy = 7;
    int64_t scanning = 0;
    for (auto _ : state) {
        x += dx, y += dy;
        if (x < 400 || x > 680) dx = -dx;
        if (y < 800 || y > 1500) dy = -dy;
        input.move(x, y);
        world.step();
        state.PauseTiming();
        zelk::LevelControl* level = zelk::GameControl::CurrentLevel();
        scanning += level && level->levelScanner && level->levelScanner->screen_on();
        state.ResumeTiming();
    }
    // The share of the frames timed in which the scanner's screen was on.
    state.counters["scanning"] = static_cast<double>(scanning) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
    input.release();
    world.step();
    state.counters["characters"] = static_cast<double>(world.find_all<zelk::Character>().size());
    state.SetLabel("goal: <= 0.2 ms a frame for the densest level");
    zelk::LevelManager::standaloneScene.clear();
}

void CampaignAutoplayed(benchmark::State& state) {
    double game_seconds = 0;
    int64_t levels = 0, not_won = 0;
    for (auto _ : state) {
        Session session("zelk-bench-autoplay", 1080, 2400);
        World& world = session.engine.world();
        zelk::LevelManager::standaloneScene.clear();
        SceneManager& scenes = world.extension<SceneManager>();
        if (!scenes.load_build_list()) return state.SkipWithError("no build list");
        scenes.load_async(0);
        zelk::AutoplaySettings settings;
        settings.accept_offers = true;
        settings.quit_when_done = false;
        settings.report = [](const std::string&) {};
        zelk::Autoplayer& bot = zelk::Autoplayer::install(world, std::move(settings));
        while (!bot.finished()) world.step();
        game_seconds += world.time();
        levels += static_cast<int64_t>(bot.levels().size());
        for (const zelk::AutoplayLevel& l : bot.levels()) not_won += l.result != zelk::AutoplayLevel::Result::Won;
    }
    state.counters["levels"] = static_cast<double>(levels) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.counters["not_won"] = static_cast<double>(not_won);
    state.counters["times_real_time"] = benchmark::Counter(game_seconds, benchmark::Counter::kIsRate);
    state.SetLabel("goal: times_real_time >= 100");
    App::reset_for_tests();
}

}  // namespace

namespace bench {

void register_campaign_benchmarks() {
    // The build list as the game reads it: 0 the splash, 1 the main scene, the levels after.
    std::vector<std::string> files;
    {
        Assets::set_root(kContent);
        World world;
        SceneManager& scenes = world.extension<SceneManager>();
        if (scenes.load_build_list()) files = scenes.build_list();
        Assets::set_root("content");
    }
    for (size_t i = 2; i < files.size(); ++i) {
        const std::string file = files[i];
        benchmark::RegisterBenchmark(("LevelLoad/" + file).c_str(), [file](benchmark::State& s) { LevelLoad(s, file); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
    }
    for (size_t i = 2; i < files.size(); ++i) {
        const std::string file = files[i];
        benchmark::RegisterBenchmark(("LevelDrag/" + file).c_str(), [file](benchmark::State& s) { LevelDrag(s, file); })
            ->Unit(benchmark::kMicrosecond)
            ->Iterations(600);
    }
    benchmark::RegisterBenchmark("CampaignAutoplayed", CampaignAutoplayed)->Unit(benchmark::kMillisecond)->Iterations(3);
}

}  // namespace bench
