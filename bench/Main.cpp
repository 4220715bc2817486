// The benchmarks' start: the registered types first, as in the game.
#include <benchmark/benchmark.h>

#include "engine/EngineTypes.h"
#include "game/GameTypes.h"

namespace bench {
void register_content_bench_types();
void register_campaign_benchmarks();
}

int main(int argc, char** argv) {
    engine::register_engine_types();
    zelk::register_game_types();
    bench::register_content_bench_types();
    bench::register_campaign_benchmarks();
    // Initialize takes the flags it knows out of argv, so whatever is left besides the program
    // name is a mistake and ends the run with 1 before any benchmark starts.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
