// Steady frames of the game scene in "The chase", with the flow and HUD of the scene live:
//  - Watch: the fat man at his post while the player walks back and forth on the lane
//    before the open watch zone, its lamp and the chase trigger waiting;
//  - Chase: the fat man chasing a player he cannot reach, down below the cliff, so that
//    every frame plans his path to the player again and measures the distance for the shot.
// Time per frame and heap allocations per steady frame (target 0).
//
//   build/release/bench_chase --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "AllocCounter.h"
#include "GameScene.h"
#include "game/enemies/FatmanLife.h"
#include "game/player/Life.h"
#include "platform/Input.h"
#include "platform/Object.h"
#include "platform/Prefs.h"
#include "runtime/input/Devices.h"
#include "support/TestWorld.h"

namespace {

using platform::Key;

// The player walks back and forth from `start`, `legFrames` each way, `chasing` setting the
// fat man after him once loaded.
void runChaseLevel(benchmark::State& state, const char* start, int legFrames, bool chasing) {
    platform::Prefs::deleteAll();
    testing_support::TestWorld tw;
    const std::string err =
        bench_scene::loadGameScene(tw, start, {{"ChapterUI", "displayDuration", "0"}});
    if (!err.empty()) {
        state.SkipWithError(err.c_str());
        return;
    }
    runtime::InputDevices& dev = runtime::inputDevices();
    dev.reset();
    tw.frame();
    platform::GameObject* player = platform::findByName("Player");
    game::FatmanLife* fatman = game::FatmanLife::inst;
    if (!player || !fatman) {
        state.SkipWithError("the player or the fat man is missing");
        return;
    }
    fatman->followPlayer = chasing;
    long long f = 0;
    auto frame = [&] {
        const long long c = f % (2 * legFrames);
        if (c == 0) dev.queueKey(Key::A, false), dev.queueKey(Key::D, true);
        if (c == legFrames) dev.queueKey(Key::D, false), dev.queueKey(Key::A, true);
        ++f;
        tw.frame();
    };
    // Whole walking cycles of warm-up, at least past the convoy's six cars (made in the game's
    // first six seconds), so every path has run and every pool has grown.
    const int warmUp = 4 * legFrames * ((420 + 4 * legFrames - 1) / (4 * legFrames));
    for (int i = 0; i < warmUp; ++i) frame();
    float minZ = 1e9f, maxZ = -1e9f, minD = 1e9f;
    const long long before = bench_alloc::count();
    for (auto _ : state) {
        frame();
        const float z = player->transform().position().z;
        minZ = std::min(minZ, z), maxZ = std::max(maxZ, z);
        if (game::FatmanLife::inst) minD = std::min(minD, game::FatmanLife::inst->distance);
    }
    const long long allocs = bench_alloc::count() - before;
    const double n = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / n;
    // What ran: the player's stretch, how near the fat man came, whether he still chases,
    // and no death on the way.
    state.counters["walked_m"] = maxZ - minZ;
    state.counters["nearest_m"] = minD;
    state.counters["chasing"] =
        game::FatmanLife::inst && game::FatmanLife::inst->followPlayer ? 1 : 0;
    state.counters["dead"] = game::Life::inst && game::Life::inst->dead ? 1 : 0;
    dev.reset();
}

void BM_ChaseWatchFrame(benchmark::State& state) {
    // Between the fat man's respawn point and the open watch zone.
    runChaseLevel(state, "[0, -0.1, 84.4]", 48, false);
}

void BM_ChaseRunFrame(benchmark::State& state) {
    // Down on the far side of the cliff, past the next level's trigger.
    runChaseLevel(state, "[0, -0.1, 98.5]", 72, true);
}

// 1200 frames each: 20 s of game time.
BENCHMARK(BM_ChaseWatchFrame)->Iterations(1200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChaseRunFrame)->Iterations(1200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
