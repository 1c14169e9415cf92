// A steady frame of the game scene with the first chapter's first two levels live: the
// tractor shuttling in the barn's yard, the roller let go and lying in its pit with its
// trigger watching the player, the spikes, the pit and the roller waiting for a touch, the
// crates, the climbable block's hang volume, and the flow and HUD of the scene, while the
// player walks back and forth in the barn between its chapter trigger and the block. Time
// per frame and heap allocations per steady frame (target 0).
//
//   build/release/bench_levels12 --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "AllocCounter.h"
#include "GameScene.h"
#include "game/player/Life.h"
#include "platform/Input.h"
#include "platform/Object.h"
#include "platform/Physics.h"
#include "platform/Prefs.h"
#include "runtime/input/Devices.h"
#include "support/TestWorld.h"

namespace {

using platform::Key;

void BM_Levels12Frame(benchmark::State& state) {
    testing_support::TestWorld tw;
    // A new game started in the barn, just past its chapter trigger.
    if (!bench_scene::startNewGame(tw, state, "[0, -0.1, 58.5]")) return;
    runtime::InputDevices& dev = runtime::inputDevices();
    // The roller let go as if the player had passed its trigger: it runs down the ramp into
    // the pit during the warm-up.
    platform::GameObject* roller = platform::findByName("L1-2 Roller");
    platform::GameObject* tractor = platform::findByName("L1-2 Tractor");
    platform::GameObject* player = platform::findByName("Player");
    if (!roller || !tractor || !player) {
        state.SkipWithError("the barn's roller, tractor or the player is missing");
        return;
    }
    if (auto* body = roller->getComponent<platform::RigidBody>()) body->isKinematic = false;
    long long f = 0;
    auto frame = [&] {
        const long long c = f % 180;
        if (c == 0) dev.queueKey(Key::A, false), dev.queueKey(Key::D, true);
        if (c == 90) dev.queueKey(Key::D, false), dev.queueKey(Key::A, true);
        ++f;
        tw.frame();
    };
    // Two whole walking cycles of warm-up, so every path has run and every pool has grown.
    for (int i = 0; i < 360; ++i) frame();
    float minZ = 1e9f, maxZ = -1e9f, tMin = 1e9f, tMax = -1e9f;
    const long long before = bench_alloc::count();
    for (auto _ : state) {
        frame();
        const float z = player->transform().position().z;
        const float t = tractor->transform().position().z;
        minZ = std::min(minZ, z), maxZ = std::max(maxZ, z);
        tMin = std::min(tMin, t), tMax = std::max(tMax, t);
    }
    const long long allocs = bench_alloc::count() - before;
    const double n = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / n;
    // What ran: the player's and the tractor's stretch in the timed frames, the roller's
    // height (below the floor: in its pit), and no death on the way.
    state.counters["walked_m"] = maxZ - minZ;
    state.counters["tractor_m"] = tMax - tMin;
    state.counters["roller_y"] = roller->transform().position().y;
    state.counters["dead"] = game::Life::inst && game::Life::inst->dead ? 1 : 0;
    dev.reset();
}
// 1200 frames: 20 s of game time, more than one tractor leg.
BENCHMARK(BM_Levels12Frame)->Iterations(1200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
