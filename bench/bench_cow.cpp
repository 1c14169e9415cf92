// A steady frame of the game scene in the cow's field: the cow charging out of its pen over
// the navigation mesh towards the player, who walks back and forth behind the electric
// pond; the pond crackling, the gate knocked about, and the flow and HUD of the scene. Every
// second the cow is put back in its pen and let go again (outside the timed frames), so the
// whole run is the charge. Time per frame and heap allocations per steady frame (target 0).
//
//   build/release/bench_cow --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <algorithm>

#include "AllocCounter.h"
#include "GameScene.h"
#include "game/enemies/CowLife.h"
#include "game/enemies/CowTrigger.h"
#include "game/player/Life.h"
#include "platform/Input.h"
#include "platform/Object.h"
#include "platform/Prefs.h"
#include "runtime/input/Devices.h"
#include "support/TestWorld.h"

namespace {

using platform::Key;

void BM_CowFrame(benchmark::State& state) {
    testing_support::TestWorld tw;
    // A new game started in the cow's field, past its chapter trigger, behind the pond.
    if (!bench_scene::startNewGame(tw, state, "[0, -0.1, 180.5]")) return;
    runtime::InputDevices& dev = runtime::inputDevices();
    game::CowLife* cow = game::CowLife::inst.get();
    game::CowTrigger* trigger = game::CowTrigger::inst.get();
    platform::GameObject* player = platform::findByName("Player");
    if (!cow || !trigger || !player) {
        state.SkipWithError("the cow, its trigger or the player is missing");
        return;
    }
    long long f = 0;
    int deaths = 0;
    bool wasDead = false;
    // The player paces between z 180 and 182, short of the pond's edge at 183.5; every 60
    // frames the cow starts a new charge.
    bool forward = false;
    auto frame = [&] {
        const float z = player->transform().position().z;
        if (f == 0 || (!forward && z < 180.0f)) {
            forward = true;
            dev.queueKey(Key::A, false), dev.queueKey(Key::D, true);
        } else if (forward && z > 182.0f) {
            forward = false;
            dev.queueKey(Key::D, false), dev.queueKey(Key::A, true);
        }
        ++f;
        tw.frame();
        const bool dead = game::Life::inst && game::Life::inst->dead;
        deaths += dead && !wasDead;
        wasDead = dead;
    };
    auto newCharge = [&] {
        cow->cowRespawn();
        trigger->startCow = true;
    };
    newCharge();
    for (int i = 0; i < 360; ++i) {
        if (i % 60 == 0) newCharge();
        frame();
    }
    float minZ = 1e9f, maxZ = -1e9f, cowRun = 0;
    long long allocs = 0;
    for (auto _ : state) {
        if (f % 60 == 0) {
            state.PauseTiming();
            newCharge();
            state.ResumeTiming();
        }
        const long long before = bench_alloc::count();
        const platform::Vec3 from = cow->transform().position();
        frame();
        allocs += bench_alloc::count() - before;
        cowRun += (cow->transform().position() - from).magnitude();
        const float z = player->transform().position().z;
        minZ = std::min(minZ, z), maxZ = std::max(maxZ, z);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / n;
    // What ran: the player's stretch, how far the cow ran per frame, and no death of either.
    state.counters["walked_m"] = maxZ - minZ;
    state.counters["cow_m_per_frame"] = cowRun / n;
    state.counters["charging"] = trigger->startCow ? 1 : 0;
    state.counters["deaths"] = deaths + (cow->isdead ? 1 : 0);
    dev.reset();
}
// 1200 frames: 20 s of game time, twenty charges.
BENCHMARK(BM_CowFrame)->Iterations(1200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
