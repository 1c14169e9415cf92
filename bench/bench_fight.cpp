// A steady frame of the robot fight on the game scene: three robots chasing the player on
// the navigation mesh, each with its health bar placed over it, the camera rig live; in the
// second benchmark the player's own gun fires every 15 frames as well (about 20 bullets in
// the air, flying, hitting robots and walls and going back to the pool), the robots too tough
// to die. The player is moved to the far end of the arena whenever the robots come within
// 5 m, so the chase goes on without a kill. Time per frame and heap allocations per frame
// (target 0).
//
//   build/release/bench_fight --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "AllocCounter.h"
#include "FightScene.h"
#include "GameScene.h"
#include "game/enemies/RobotRespawn.h"
#include "game/enemies/robotController.h"
#include "game/links/gameLinks.h"
#include "game/player/Life.h"
#include "game/weapons/BulletPool.h"
#include "game/weapons/gunSc.h"
#include "game/weapons/weaponSwap.h"
#include "platform/Object.h"
#include "platform/UI.h"
#include "runtime/input/Devices.h"

namespace {

void fight(benchmark::State& state, bool gunfire) {
    testing_support::TestWorld tw;
    const std::vector<game::robotController*> robots = bench_fight::start(tw, state);
    if (robots.empty()) return;
    if (!game::gameLinks::manager) {
        state.SkipWithError("no game manager in the game scene");
        return;
    }
    if (gunfire)
        for (auto* r : robots) r->blood = 1e6f;
    game::gunSc* gun = nullptr;
    if (gunfire) {
        // The gun out: it is found once weaponSwap has shown it.
        game::gameLinks::manager->ownsWeapons() = true;
        if (game::weaponSwap::inst) game::weaponSwap::inst->weaponIndex = 2;
        tw.frame();
        gun = platform::findFirst<game::gunSc>();
        if (!gun) {
            state.SkipWithError("no gun on the player");
            return;
        }
    }
    int frame = 0;
    auto fire = [&] {
        if (gun && ++frame % 15 == 0) gun->Shoot();
    };
    auto keepAway = [&] { return bench_fight::keepAway(robots); };
    // Past the convoy's six cars, made in the first six seconds of the game, and long enough
    // for the pool to grow to what this rate of fire keeps in the air.
    for (int i = 0; i < (gunfire ? 900 : 420); ++i) {
        keepAway();
        fire();
        tw.frame();
    }
    int moves = 0;
    float walked = 0;
    const long long before = bench_alloc::count();
    long long flying = 0;
    for (auto _ : state) {
        const float z = robots[0]->transform().position().z;
        moves += keepAway() ? 1 : 0;
        fire();
        tw.frame();
        walked += std::abs(robots[0]->transform().position().z - z);
        if (game::BulletPool::inst)
            for (auto& b : game::BulletPool::inst->allBullets) flying += b && b->activeSelf();
    }
    const long long allocs = bench_alloc::count() - before;
    const double n = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / n;
    // What ran: robots hunting, how far the first walked, the bars shown, and no kill.
    int hunting = 0, bars = 0;
    for (auto* r : robots) hunting += r->startRobot && !r->isDead;
    for (auto* s : platform::findAll<platform::Slider>())
        bars += s->gameObject().name() == "HealthBarSlider" && s->visible();
    state.counters["robots_hunting"] = hunting;
    state.counters["bars_shown"] = bars;
    state.counters["robot0_walked_m"] = walked;
    state.counters["player_moves"] = moves;
    state.counters["dead"] = game::Life::inst->dead ? 1 : 0;
    if (gunfire) {
        state.counters["bullets_in_flight"] = static_cast<double>(flying) / n;
        state.counters["robot_hits"] = 0;
        for (auto* r : robots) state.counters["robot_hits"] += (1e6f - r->blood) / 10;
        state.counters["pool_size"] =
            static_cast<double>(game::BulletPool::inst->allBullets.size());
    }
}

void BM_FightFrame(benchmark::State& state) {
    fight(state, false);
}
void BM_FightFrameWithGunfire(benchmark::State& state) {
    fight(state, true);
}
// 1200 frames: 20 s of chasing.
BENCHMARK(BM_FightFrame)->Iterations(1200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FightFrameWithGunfire)->Iterations(1200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
