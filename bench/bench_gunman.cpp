// A steady frame of the game scene in the gun man's level: the player steps out of the drain
// back into the chase volume and returns to wait in the drain, so the gunman is sent after
// him on every pass and called off to his stop point as the player ducks back in, the drums
// started and stopped; with the flow and HUD of the scene. Time per frame and heap allocations per
// steady frame (target 0).
//
//   build/release/bench_gunman --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "AllocCounter.h"
#include "GameScene.h"
#include "game/enemies/DrainLvlManag.h"
#include "game/enemies/EnermyLife.h"
#include "game/enemies/EnermyTriggerSc.h"
#include "game/player/Life.h"
#include "platform/Input.h"
#include "platform/Object.h"
#include "platform/Prefs.h"
#include "runtime/input/Devices.h"
#include "support/TestWorld.h"

namespace {

using platform::Key;

void BM_GunmanFrame(benchmark::State& state) {
    testing_support::TestWorld tw;
    // A new game started just before the level's chase volume.
    if (!bench_scene::startNewGame(tw, state, "[0, -0.1, 199.5]")) return;
    runtime::InputDevices& dev = runtime::inputDevices();
    platform::GameObject* player = platform::findByName("Player");
    // The player never hides in the trash can here, so the gunman stays for the whole run.
    platform::Transform* gunman = &game::EnermyLife::inst->transform();
    if (!player || !game::EnermyLife::inst || !game::DrainLvlManag::inst ||
        !game::EnermyTriggerSc::inst) {
        state.SkipWithError("the player, the gunman, the drain or the chase volume is missing");
        return;
    }
    int chases = 0, drains = 0, deaths = 0;
    bool wasChasing = false, wasInDrain = false, wasDead = false;
    float closest = 1e9f;
    // Out of the drain (its near side at z 202.5) until the chase volume (z 200.5 to 201.5)
    // starts the chase, straight back in past the trash can, and a wait there while he goes
    // back to his stop point.
    enum class Leg { Out, In, Wait } leg = Leg::Wait;
    int waited = 0;
    auto frame = [&] {
        const float z = player->transform().position().z;
        if (leg == Leg::Out && game::EnermyTriggerSc::inst->startEnermy) {
            leg = Leg::In;
            dev.queueKey(Key::A, false), dev.queueKey(Key::D, true);
        } else if (leg == Leg::In && z > 204.9f) {
            leg = Leg::Wait, waited = 0;
            dev.queueKey(Key::D, false);
        } else if (leg == Leg::Wait && ++waited == 200) {
            leg = Leg::Out;
            dev.queueKey(Key::A, true);
        }
        tw.frame();
        const bool chasing = game::EnermyTriggerSc::inst->startEnermy;
        const bool inDrain = game::DrainLvlManag::inst->isINDrain;
        const bool dead = game::Life::inst && game::Life::inst->dead;
        chases += chasing && !wasChasing;
        drains += inDrain && !wasInDrain;
        deaths += dead && !wasDead;
        wasChasing = chasing, wasInDrain = inDrain, wasDead = dead;
        if (!inDrain) closest = std::min(closest, game::EnermyLife::inst->distance);
    };
    // Into the drain past its trash can, then two whole cycles of warm-up, so every path has
    // run and every pool has grown.
    dev.queueKey(Key::D, true);
    for (int i = 0; i < 600 && player->transform().position().z < 204.9f; ++i) tw.frame();
    dev.queueKey(Key::D, false);
    for (int i = 0; i < 600; ++i) frame();
    chases = drains = deaths = 0;
    closest = 1e9f;
    float minZ = 1e9f, maxZ = -1e9f, gMin = 1e9f, gMax = -1e9f;
    const long long before = bench_alloc::count();
    for (auto _ : state) {
        frame();
        const float z = player->transform().position().z;
        const float g = gunman->position().z;
        minZ = std::min(minZ, z), maxZ = std::max(maxZ, z);
        gMin = std::min(gMin, g), gMax = std::max(gMax, g);
    }
    const long long allocs = bench_alloc::count() - before;
    const double n = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / n;
    // What ran: the chases started and the drain entries in the timed frames, the player's
    // and the gunman's stretch, how near he came to the player out of the drain, and no death
    // on the way.
    state.counters["chases"] = chases;
    state.counters["drains"] = drains;
    state.counters["walked_m"] = maxZ - minZ;
    state.counters["gunman_m"] = gMax - gMin;
    state.counters["deaths"] = deaths;
    state.counters["closest_m"] = closest;
    dev.reset();
}
// 1200 frames: 20 s of game time, four passes.
BENCHMARK(BM_GunmanFrame)->Iterations(1200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
