// A steady frame of the game scene with the HUD and the lives running: the lives manager and
// the game manager's every-frame key and death tests, the two full-screen fades, the life
// icons, and the volume control under the pause screen. Four activities: standing; dead
// (the overlay kept in every frame); a death and its respawn every four seconds (a life
// spent, icons refreshed, the overlay in and out, the respawn's delayed calls); paused (time
// stopped, the silence put back every frame while a volume slider is dragged). Time per
// frame and heap allocations per steady frame (target 0).
//
//   build/release/bench_lives --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "AllocCounter.h"
#include "GameScene.h"
#include "game/flow/GameManager.h"
#include "game/flow/LifeManager.h"
#include "game/flow/Respawn.h"
#include "game/player/Life.h"
#include "platform/Engine.h"
#include "platform/Object.h"
#include "platform/Prefs.h"
#include "platform/UI.h"
#include "runtime/input/Devices.h"
#include "support/TestWorld.h"

namespace {

enum Activity { Stand, Dead, DeathCycle, Paused };

void BM_HudFrame(benchmark::State& state) {
    const auto activity = static_cast<Activity>(state.range(0));
    platform::Prefs::deleteAll();
    testing_support::TestWorld tw;
    const std::string err = bench_scene::loadGameScene(tw, "[0, -0.1, 3]");
    if (!err.empty()) {
        state.SkipWithError(err.c_str());
        return;
    }
    runtime::InputDevices& dev = runtime::inputDevices();
    dev.reset();
    tw.frame();
    game::Respawn* respawn = tw.byId("respawnStart")->getComponent<game::Respawn>();
    auto* slider = tw.byId("mainVolume")->getComponent<platform::Slider>();
    if (activity == Dead) game::Life::inst->dead = true;
    if (activity == Paused) game::GameManager::inst->UI_Toggle();
    long long f = 0;
    int deaths = 0;
    auto frame = [&] {
        if (activity == DeathCycle) {
            const long long c = f % 240;
            if (c == 0) game::Life::inst->dead = true;
            if (c == 60) {
                respawn->respawn();
                ++deaths;
                // Never the last life: the cycle stays on the respawn road.
                if (game::LifeManager::inst->currentLives < 2) game::LifeManager::inst->AddLife();
            }
        }
        if (activity == Paused) slider->setValue(20.0f + static_cast<float>(f % 20));
        ++f;
        tw.frame();
    };
    // Two whole death cycles of warm-up, so every path has run and every pool has grown.
    for (int i = 0; i < 480; ++i) frame();
    deaths = 0;
    const long long before = bench_alloc::count();
    for (auto _ : state) frame();
    const long long allocs = bench_alloc::count() - before;
    const double n = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / n;
    state.counters["deaths"] = deaths;
    state.counters["lives"] = game::LifeManager::inst->currentLives;
    state.counters["timeScale"] = platform::Time::timeScale();
    platform::Time::setTimeScale(1);
    dev.reset();
}
BENCHMARK(BM_HudFrame)
    ->Arg(Stand)
    ->Arg(Dead)
    ->Arg(DeathCycle)
    ->Arg(Paused)
    ->ArgName("stand0_dead1_cycle2_paused3")
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
