// A steady frame of the game scene with the machine room's fight in full swing: the player
// inside the fallen door, just out of the beams' reach, the three presses stamping at the
// room's beat, both lasers sweeping, the funnel pouring and taking a bullet every third
// frame from a pool of twelve bullet bodies thrown at its receptor, the hearts and the
// funnel's bar on the HUD. Time per frame and heap allocations per steady frame (target 0).
//
//   build/release/bench_finale --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AllocCounter.h"
#include "GameScene.h"
#include "game/enemies/LaserLife.h"
#include "game/enemies/finalDoorTrigger.h"
#include "game/enemies/finalStageController.h"
#include "game/enemies/funnelLife.h"
#include "game/enemies/stampController.h"
#include "game/player/Life.h"
#include "platform/Input.h"
#include "platform/Object.h"
#include "platform/Physics.h"
#include "platform/Prefs.h"
#include "runtime/input/Devices.h"
#include "support/TestWorld.h"

namespace {

using platform::Key;
using platform::Vec3;

void BM_FinaleFrame(benchmark::State& state) {
    testing_support::TestWorld tw;
    // A new game started in the finale, two metres before its door.
    if (!bench_scene::startNewGame(tw, state, "[0, -0.1, 339.5]")) return;
    runtime::InputDevices& dev = runtime::inputDevices();
    platform::GameObject* player = platform::findByName("Player");
    if (!player || !game::finalDoorTrigger::inst || !game::funnelLife::inst ||
        !game::finalStageController::inst || !game::LaserLife::inst) {
        state.SkipWithError("the finale's fight is not in the scene");
        return;
    }
    // Walk in through the door to the spot just inside it.
    dev.queueKey(Key::D, true);
    for (int i = 0; i < 600 && player->transform().position().z < 342.4f; ++i) tw.frame();
    dev.queueKey(Key::D, false);

    // The bullets: bodies tagged "bullet", thrown at the receptor's face from 3 m off the lane.
    std::vector<platform::RigidBody*> bullets;
    for (int i = 0; i < 12; ++i) {
        platform::GameObject* b = platform::createObject("BenchBullet");
        b->setTag("bullet");
        b->transform().setPosition({4.0f, 1.0f, 352.3f + 0.05f * static_cast<float>(i)});
        tw.add<platform::SphereCollider>(b)->radius = 0.05f;
        auto* body = tw.add<platform::RigidBody>(b);
        body->useGravity = false;
        body->mass = 0.05f;
        bullets.push_back(body);
    }
    long long f = 0;
    game::funnelLife& funnel = *game::funnelLife::inst;
    // Hits counted from the health lost since the last top-up.
    float baseline = funnel.health;
    double hits = 0;
    auto frame = [&] {
        if (f % 3 == 0) {
            platform::RigidBody* b = bullets[static_cast<std::size_t>(f / 3) % bullets.size()];
            b->transform().setPosition({3.0f, 1.0f, 352.3f});
            b->setVelocity({-40.0f, 0, 0});
        }
        ++f;
        tw.frame();
        // The machine never dies here: its health is topped up before it reaches 0.
        if (funnel.health < 20) {
            hits += baseline - funnel.health;
            funnel.health = baseline = 100;
        }
    };
    // Warm-up past the machinery's start and a whole laser sweep, with a jump in place so
    // that the landing's routines have had their frames too, and one stamp of each press
    // (a spark system's first play sizes its ring): every path has run.
    for (int i = 0; i < 600; ++i) {
        if (i == 60) dev.queueKey(Key::W, true);
        if (i == 63) dev.queueKey(Key::W, false);
        if (i == 240)
            for (game::stampController* press : platform::findAll<game::stampController>())
                press->decide(1);
        frame();
    }
    hits = 0;
    baseline = funnel.health;
    platform::GameObject* presses[] = {platform::findByName("Final Press1 Head"),
                                       platform::findByName("Final Press2 Head"),
                                       platform::findByName("Final Press3 Head")};
    int stamps = 0;
    const long long before = bench_alloc::count();
    for (auto _ : state) {
        frame();
        for (platform::GameObject* p : presses)
            if (p && p->transform().position().y < 2.0f) ++stamps;
    }
    const long long allocs = bench_alloc::count() - before;
    const double n = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / n;
    // What ran: hits taken by the funnel, press-frames with a press low, hearts left, the
    // fight still on and nobody dead.
    state.counters["hits"] = hits + (baseline - funnel.health);
    state.counters["press_low_frames"] = stamps;
    state.counters["hearts"] = game::finalStageController::inst->lifeLeft;
    state.counters["running"] = game::finalStageController::inst->canStartProcess ? 1 : 0;
    state.counters["dead"] = game::Life::inst && game::Life::inst->dead ? 1 : 0;
    dev.reset();
}
// 1200 frames: 20 s of game time, more than three laser sweeps.
BENCHMARK(BM_FinaleFrame)->Iterations(1200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
