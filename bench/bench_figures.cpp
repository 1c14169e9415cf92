// The figures found and posed for one drawn frame of the robot fight (three robots hunting
// the player on the game scene, the player running between them): the CPU time of
// Figures::collect alone, the solids it makes, and heap allocations per frame (target 0).
// The world steps between the measured calls, outside the timing.
//
//   build/release/bench_figures --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "AllocCounter.h"
#include "FightScene.h"
#include "GameScene.h"
#include "desktop/Figures.h"
#include "game/enemies/RobotRespawn.h"
#include "game/enemies/robotController.h"
#include "game/player/Life.h"
#include "platform/Object.h"
#include "runtime/input/Devices.h"

namespace {

void BM_FiguresOfAFightFrame(benchmark::State& state) {
    testing_support::TestWorld tw;
    const std::vector<game::robotController*> robots = bench_fight::start(tw, state);
    if (robots.empty()) return;
    auto keepAway = [&] { bench_fight::keepAway(robots); };
    desktop::Figures figures;
    for (int i = 0; i < 420; ++i) {
        keepAway();
        tw.frame();
        figures.collect(tw.world(), tw.world().clock().time);
    }
    long long allocs = 0, parts = 0;
    for (auto _ : state) {
        state.PauseTiming();
        keepAway();
        tw.frame();
        const long long before = bench_alloc::count();
        state.ResumeTiming();
        figures.collect(tw.world(), tw.world().clock().time);
        state.PauseTiming();
        allocs += bench_alloc::count() - before;
        parts += static_cast<long long>(figures.parts().size());
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / n;
    state.counters["parts"] = static_cast<double>(parts) / n;
    state.counters["robots"] = static_cast<double>(robots.size());
    state.counters["player_figure"] = figures.playerIsFigure() ? 1 : 0;
}
BENCHMARK(BM_FiguresOfAFightFrame)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
