// The legged walker's test rig (assets/scenes/walker.json) with the walker driven across its
// uneven yard at the driver's speed, turning about at each end: its four legs cast their
// rays and step, the controller hands the steps out, the body settles on its feet, the leg
// bones are placed for drawing. Time per frame and heap allocations per steady frame
// (target 0).
//
//   build/release/bench_walker --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "AllocCounter.h"
#include "game/enemies/Leg.h"
#include "support/TestWorld.h"

namespace {

void BM_WalkerSteppingFrame(benchmark::State& state) {
    std::ifstream in(std::string(SIDELANE_ASSETS_DIR) + "/scenes/walker.json");
    std::stringstream text;
    text << in.rdbuf();
    testing_support::TestWorld tw;
    std::string err = tw.load(text.str(), "walker.json");
    if (!err.empty()) {
        state.SkipWithError(err.c_str());
        return;
    }
    auto* patrol = tw.byId("walkerBody")->getComponent<game::walkerPatrol>();
    auto* controller = tw.byId("walkerBody")->getComponent<game::LegController>();
    patrol->speed = 3.8f;
    // Warm up: a full lap, so every routine frame size has been used once.
    tw.frames(600);
    int stepping = 0;
    int frames = 0;
    const long long before = bench_alloc::count();
    for (auto _ : state) {
        tw.frame();
        ++frames;
        for (const auto& leg : controller->legs)
            if (leg && leg->Animating) ++stepping;
    }
    const long long allocs = bench_alloc::count() - before;
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocs) / frames : 0.0;
    state.counters["legs_in_the_air"] = frames ? double(stepping) / frames : 0.0;
}
BENCHMARK(BM_WalkerSteppingFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
