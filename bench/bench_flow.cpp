// A steady frame of the game scene's first level with the flow running: the save slot
// storing the two slider values every frame, the volume control driving its mixers, the
// checkpoint manager's key tests, the notice fader and both respawns, with the player
// standing, or walking back and forth short of the first checkpoint while dragging the main
// volume slider. Time per frame and
// heap allocations per steady frame (target 0).
//
//   build/release/bench_flow --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "AllocCounter.h"
#include "GameScene.h"
#include "game/flow/saveAndLoad.h"
#include "platform/Input.h"
#include "platform/Object.h"
#include "platform/Prefs.h"
#include "platform/UI.h"
#include "runtime/input/Devices.h"
#include "support/TestWorld.h"

namespace {

using platform::Key;

enum Activity { Stand, Walk };

void BM_GameSceneFrame(benchmark::State& state) {
    const auto activity = static_cast<Activity>(state.range(0));
    platform::Prefs::deleteAll();
    testing_support::TestWorld tw;
    // A first play starting 3 m along the lane: 1.5 s of walking each way stays short of
    // the first checkpoint (z 10), so no frame flushes the store.
    const std::string err = bench_scene::loadGameScene(tw, "[0, -0.1, 3]");
    if (!err.empty()) {
        state.SkipWithError(err.c_str());
        return;
    }
    // Walking, the player also drags the main volume slider, so the slot's store writes a new
    // value every frame.
    auto* slider = tw.byId("mainVolume")->getComponent<platform::Slider>();
    runtime::InputDevices& dev = runtime::inputDevices();
    dev.reset();
    long long f = 0;
    auto frame = [&] {
        if (activity == Walk) {
            const long long c = f % 180;
            if (c == 0) dev.queueKey(Key::A, false), dev.queueKey(Key::D, true);
            if (c == 90) dev.queueKey(Key::D, false), dev.queueKey(Key::A, true);
            slider->setValue(20.0f + static_cast<float>(c % 20));
        }
        ++f;
        tw.frame();
    };
    // Warm-up past the convoy's six cars (made in the game's first six seconds) and over whole
    // cycles, so every path has run and every pool has grown.
    for (int i = 0; i < 540; ++i) frame();
    platform::GameObject* player = platform::findByName("Player");
    float minZ = 1e9f, maxZ = -1e9f;
    const long long before = bench_alloc::count();
    for (auto _ : state) {
        frame();
        const float z = player ? player->transform().position().z : 0;
        minZ = std::min(minZ, z), maxZ = std::max(maxZ, z);
    }
    const long long allocs = bench_alloc::count() - before;
    const double n = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / n;
    // How far the player went in the timed frames (0 standing), and whether the slot's
    // every-frame store ran: the stored main volume is the slider's.
    state.counters["walked_m"] = maxZ - minZ;
    state.counters["mainVol"] = platform::Prefs::getFloat("mainVol", -1);
    state.counters["checkpoint"] = platform::Prefs::getInt("checkpointIndex", -1);
    dev.reset();
}
BENCHMARK(BM_GameSceneFrame)
    ->Arg(Stand)
    ->Arg(Walk)
    ->ArgName("stand0_walk1")
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
