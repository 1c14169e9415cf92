// A frame of the sandbox level with the player walking, jumping, and pushing and pulling a
// crate: time per frame and heap allocations per steady frame (target 0).
//
//   build/release/bench_sandbox --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "AllocCounter.h"
#include "game/player/Life.h"
#include "platform/Input.h"
#include "platform/Object.h"
#include "runtime/input/Devices.h"
#include "support/TestWorld.h"

namespace {

using platform::Key;

// The sandbox text with the player's start moved along the lane.
std::string sandboxAt(float z) {
    std::ifstream in(std::string(SIDELANE_ASSETS_DIR) + "/scenes/sandbox.json");
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json scene = nlohmann::json::parse(text.str());
    for (auto& o : scene["objects"])
        if (o.contains("import")) o["transform"]["position"] = {0, -0.1, z};
    return scene.dump();
}

enum Activity { Walk, Jump, Push };

// One frame's keys for a 180-frame cycle that brings the player back where it started:
// right for 90 frames, left for 90. Jumping taps W twice a leg; pushing holds the grab
// (control) over the cycle, so the player pushes the crate right and pulls it back.
void queueKeys(runtime::InputDevices& d, Activity a, long long f) {
    const long long c = f % 180;
    if (c == 0) {
        d.queueKey(Key::A, false);  // (not held in the first cycle: ignored)
        d.queueKey(Key::D, true);
    }
    // Pushing: the grab performs at 8, the push lasts to 92 and the pull to the release at
    // 176.
    const long long turn = a == Push ? 92 : 90;
    if (c == turn) {
        d.queueKey(Key::D, false);
        d.queueKey(Key::A, true);
    }
    if (a == Push && c == 2) d.queueKey(Key::LeftCtrl, true);
    if (a == Push && c == 176) d.queueKey(Key::LeftCtrl, false);
    if (a == Jump && (c % 45 == 10)) d.queueKey(Key::W, true);
    if (a == Jump && (c % 45 == 13)) d.queueKey(Key::W, false);
}

void BM_SandboxFrame(benchmark::State& state) {
    const auto activity = static_cast<Activity>(state.range(0));
    testing_support::TestWorld tw;
    tw.world().scenes().addOverride({"MobileInputAdapter", "autoDetectMobile", "false"});
    tw.world().scenes().addOverride({"MobileInputAdapter", "useMobileInput", "false"});
    // Walking and jumping on open floor; pushing with the first crate just ahead.
    const float start = activity == Push ? 5.6f : -1.0f;
    std::string err = tw.load(sandboxAt(start), "sandbox.json");
    if (!err.empty()) {
        state.SkipWithError(err.c_str());
        return;
    }
    runtime::InputDevices& dev = runtime::inputDevices();
    dev.reset();
    // Half a second to settle on the floor (a grab needs the player grounded), then two
    // whole cycles of warm-up, so every path has run and every pool has grown.
    tw.frames(30);
    // A push and a pull of the same length leave the crate a few centimetres off, which
    // adds up over thousands of cycles: each cycle starts from the same places again.
    platform::GameObject* player = platform::findByName("Player");
    platform::GameObject* crate = platform::findByName("Crate1");
    const platform::Vec3 playerStart{0, -0.1f, 5.62f}, crateStart{0, 0.4f, 6.4f};
    long long f = 0;
    auto frame = [&] {
        if (activity == Push && f % 180 == 0 && player && crate) {
            player->transform().setPosition(playerStart);
            crate->transform().setPosition(crateStart);
        }
        queueKeys(dev, activity, f++);
        tw.frame();
    };
    for (int i = 0; i < 360; ++i) frame();
    // What the player did in the timed frames, so a figure cannot come from a player stuck
    // against a wall: the share of frames airborne, holding the crate, pushing it.
    long long airborne = 0, holding = 0, pushing = 0;
    const long long before = bench_alloc::count();
    for (auto _ : state) {
        frame();
        if (game::Life* life = game::Life::inst.get()) {
            airborne += !life->groundedPlayer;
            holding += life->isPulling;
            pushing += life->isPushing;
        }
    }
    const long long allocs = bench_alloc::count() - before;
    const double n = static_cast<double>(state.iterations());
    state.counters["airborne"] = static_cast<double>(airborne) / n;
    state.counters["holding"] = static_cast<double>(holding) / n;
    state.counters["pushing"] = static_cast<double>(pushing) / n;
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / n;
    state.counters["player_z"] = player ? player->transform().position().z : -1;
    dev.reset();
}
BENCHMARK(BM_SandboxFrame)
    ->Arg(Walk)
    ->Arg(Jump)
    ->Arg(Push)
    ->ArgName("walk0_jump1_push2")
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
