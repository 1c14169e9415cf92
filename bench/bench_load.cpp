// Loading the game scene, every level in it, phase by phase: reading the files (the scene
// and the templates it imports), building its objects, and waking them (awake hooks and the
// navigation mesh's build).
#include <benchmark/benchmark.h>

#include "GameScene.h"
#include "support/TestWorld.h"

namespace {

void BM_LoadGameScene(benchmark::State& state) {
    testing_support::TestWorld tw;
    double read = 0, build = 0, wake = 0;
    for (auto _ : state) {
        const std::string e = bench_scene::loadGameScene(tw, "[0, -0.1, 0]");
        if (!e.empty()) {
            state.SkipWithError(e.c_str());
            return;
        }
        const runtime::LoadPhases& p = tw.world().scenes().lastLoadPhases();
        read += p.read;
        build += p.build;
        wake += p.wake;
        tw.frame();  // releases the previous copy, as a real load's frame would
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["read_ms"] = read / n;
    state.counters["build_ms"] = build / n;
    state.counters["wake_ms"] = wake / n;
}
BENCHMARK(BM_LoadGameScene)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
