// Per-frame costs of the engine core. Each benchmark runs whole frames and reports the cost per item
// (behaviour or routine) next to its goal, so a figure reads without arithmetic.
#include <benchmark/benchmark.h>

#include "engine/core/World.h"
#include "engine/services/Log.h"

namespace {

using namespace engine;

constexpr int kCount = 10'000;

void per_item(benchmark::State& state, double items_per_iteration, const char* goal) {
    state.counters["per_item"] = benchmark::Counter(static_cast<double>(state.iterations()) * items_per_iteration,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel(goal);
}

class Empty : public Behaviour {
protected:
    void update() override {}
};

void EmptyUpdates(benchmark::State& state) {
    World world;
    world.set_fixed_frame_time(1.0 / 60);
    for (int i = 0; i < kCount; ++i) world.create("o").add_component<Empty>();
    world.step();  // starts
    for (auto _ : state) world.step();
    per_item(state, kCount, "goal: <= 50 ns per behaviour");
}
BENCHMARK(EmptyUpdates)->Unit(benchmark::kMicrosecond);

// A frame with nothing in it: the fixed cost the per-item figures include.
void EmptyFrame(benchmark::State& state) {
    World world;
    world.set_fixed_frame_time(1.0 / 60);
    for (auto _ : state) world.step();
}
BENCHMARK(EmptyFrame);

class Looper : public Behaviour {
public:
    Routine Forever() {
        for (;;) co_await NextFrame();
    }
    Routine Instant() { co_return; }
    Routine OneFrame() { co_await NextFrame(); }
};

void RoutinesWaitingOneFrame(benchmark::State& state) {
    World world;
    world.set_fixed_frame_time(1.0 / 60);
    auto& owner = world.create("owner").add_component<Looper>();
    for (int i = 0; i < kCount; ++i) owner.start_routine(owner.Forever());
    world.step();
    for (auto _ : state) world.step();
    per_item(state, kCount, "goal: <= 150 ns per routine resumed");
}
BENCHMARK(RoutinesWaitingOneFrame)->Unit(benchmark::kMicrosecond);

void StartAndFinishRoutine(benchmark::State& state) {
    World world;
    auto& owner = world.create("owner").add_component<Looper>();
    for (auto _ : state) benchmark::DoNotOptimize(owner.start_routine(owner.Instant()));
    per_item(state, 1, "goal: <= 1000 ns per routine started and finished");
}
BENCHMARK(StartAndFinishRoutine);

// Start, one wait, resume, finish: the whole life of a short routine, per routine.
void StartWaitFinishRoutine(benchmark::State& state) {
    World world;
    world.set_fixed_frame_time(1.0 / 60);
    auto& owner = world.create("owner").add_component<Looper>();
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) owner.start_routine(owner.OneFrame());
        world.step();
    }
    per_item(state, 100, "goal: <= 1000 ns per routine started and finished");
}
BENCHMARK(StartWaitFinishRoutine);

}  // namespace

