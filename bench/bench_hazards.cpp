// A steady frame of the hazards test scene with everything that runs per frame running: the
// six army cars driving to their gate, the tractor shuttling, the guard on its route, the
// roller's trigger watching the player, the launcher reading its key, the killers waiting.
// Time per frame and heap allocations per steady frame (target 0).
//
//   build/release/bench_hazards --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "AllocCounter.h"
#include "game/enemies/carAI.h"
#include "game/enemies/carTrigger.h"
#include "platform/Object.h"
#include "runtime/input/Devices.h"
#include "support/TestWorld.h"

namespace {

void BM_HazardsFrame(benchmark::State& state) {
    testing_support::TestWorld tw;
    std::ifstream in(std::string(SIDELANE_TESTS_DIR) + "/e2e/scenes/hazards.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string err = tw.load(text.str(), "hazards.json");
    if (!err.empty()) {
        state.SkipWithError(err.c_str());
        return;
    }
    runtime::inputDevices().reset();
    // The six cars are out after 6 s; the convoy starts as if the player had reached its
    // trigger, and two more seconds let every path and pool settle.
    tw.seconds(6.5f);
    if (game::carTrigger::inst) game::carTrigger::inst->startCars = true;
    tw.seconds(2.0f);
    const long long before = bench_alloc::count();
    for (auto _ : state) tw.frame();
    const long long allocs = bench_alloc::count() - before;
    const double n = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / n;
    // What ran: cars still on the road (6 until their minute is up).
    state.counters["cars"] = static_cast<double>(platform::findAll<game::carAI>().size());
}
// 1200 frames: 20 s of game time, inside the convoy's first half minute.
BENCHMARK(BM_HazardsFrame)->Iterations(1200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
